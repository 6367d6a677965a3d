# The poster movie and its sprite track, made by real exports and read back by our library and
# by FFmpeg.
kelvory_add_test(export_poster_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/poster_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/exportfixture.h" LABELS export)
# A folder of its own, so that the templates the tests add beside the real ones stay out of the
# template folder that every other test and the application read.
set_target_properties(export_poster_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/poster")
add_dependencies(export_poster_test wired_templates kelvory_wired_script)
set(poster_test_wired "${CMAKE_CURRENT_BINARY_DIR}/poster/Wired")
add_custom_command(TARGET export_poster_test POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${poster_test_wired}"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink "${PROJECT_BINARY_DIR}/Wired/url_int.mov" "${poster_test_wired}/url_int.mov"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink "${PROJECT_BINARY_DIR}/Wired/url_ext.mov" "${poster_test_wired}/url_ext.mov"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink "${PROJECT_BINARY_DIR}/Wired/url_start.mov" "${poster_test_wired}/url_start.mov"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink "${PROJECT_BINARY_DIR}/Wired/AC_QuickTime.js" "${poster_test_wired}/AC_QuickTime.js")
# The page's reveal talks to a private bus, never to the desktop's.
target_compile_definitions(export_poster_test PRIVATE
  KELVORY_FAKE_FILEMANAGER="$<TARGET_FILE:kelvory_fake_filemanager>")
add_dependencies(export_poster_test kelvory_fake_filemanager)
