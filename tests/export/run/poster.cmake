# The poster movie and its sprite track, made by real exports and read back by our library and
# by FFmpeg.
kelvory_add_export_test(export_poster_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/poster_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/exportfixture.h"
  LIBS kelvory_test_media)
add_dependencies(export_poster_test kelvory_wired_script)
