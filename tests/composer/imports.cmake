# The imports: background image, movie, dropped files, the frame picker and the message editor.
add_library(kelvory_import_fixtures STATIC importfixtures.cpp)
target_link_libraries(kelvory_import_fixtures PUBLIC kelvory_test_support kelvory_test_media)

kelvory_add_test(composer_imageimport_test SOURCES imageimport_test.cpp LIBS kelvory_import_fixtures)
kelvory_add_test(composer_movieimport_test SOURCES movieimport_test.cpp LIBS kelvory_import_fixtures)
kelvory_add_test(composer_dropimport_test SOURCES dropimport_test.cpp LIBS kelvory_import_fixtures)
kelvory_add_test(composer_windowqt_test SOURCES windowqt_test.cpp
  LIBS kelvory_import_fixtures kelvory_test_screen)
# The frame picker's screen against what "Get Picture" takes: the same frame, the same colours.
kelvory_add_test(composer_pickerframe_test SOURCES pickerframe_test.cpp
  LIBS kelvory_import_fixtures)
kelvory_add_test(composer_windowquelmmessage_test SOURCES windowquelmmessage_test.cpp LIBS kelvory_import_fixtures)

# The media module loaded on first use: one test beside the executable and the module, as the
# application finds it, and one where the module is missing.
kelvory_add_test(composer_mediaload_test LOADS_MODULES SOURCES mediaload_test.cpp
  LIBS kelvory_import_fixtures)
set_target_properties(composer_mediaload_test PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
target_compile_definitions(composer_mediaload_test PRIVATE
  KELVORY_EXECUTABLE="$<TARGET_FILE:kelvory>")
kelvory_add_test(composer_nomedia_test LOADS_MODULES SOURCES nomedia_test.cpp
  LIBS kelvory_import_fixtures)
# The picker's movie is the composer's at every moment; "Get Picture" takes the frame shown.
kelvory_add_test(composer_pickermovie_test SOURCES pickermovie_test.cpp LIBS kelvory_import_fixtures)
