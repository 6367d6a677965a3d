# The poster movie and its sprite track, made by real exports and read back by our library and
# by FFmpeg.
kelvory_add_test(export_poster_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/poster_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/exportfixture.h"
  LIBS kelvory_test_media LABELS export)
add_dependencies(export_poster_test wired_templates kelvory_wired_script)
# The page's reveal talks to a private bus, never to the desktop's.
target_compile_definitions(export_poster_test PRIVATE
  KELVORY_FAKE_FILEMANAGER="$<TARGET_FILE:kelvory_fake_filemanager>")
add_dependencies(export_poster_test kelvory_fake_filemanager)
