include(GoogleTest)

# kelvory_add_test(<name> SOURCES <files...> [LIBS <targets...>] [NO_QT] [SERIAL])
#
# One gtest executable per unit; every test case becomes its own ctest test, and the whole
# executable runs once more as one process (<name>.whole), so that cases that pass alone but
# leak state into each other fail.
# Qt tests get a main() that runs headless with a private preferences folder; NO_QT tests
# (the QuickTime library) link GTest's own main. SERIAL marks tests that must not share
# the machine with others (real players, real buses).
function(kelvory_add_test name)
  cmake_parse_arguments(ARG "NO_QT;SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_definitions(${name} PRIVATE
    KELVORY_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KELVORY_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_NO_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE kelvory_test_support ${ARG_LIBS})
  endif()
  set(props TIMEOUT 300)
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES ${props})
endfunction()
