include(GoogleTest)

# A library the linker keeps though nothing the program names comes from it.
set(CMAKE_LINK_LIBRARY_USING_kelvory_kept "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>"
  "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_kelvory_kept_SUPPORTED TRUE)

# kelvory_add_test(<name> SOURCES <files...> [LIBS <targets...>] [PURE | PLATFORM] [SERIAL]
#                  [LOADS_MODULES | NO_MODULES] [NO_SOUND])
#
# One gtest executable per unit; every test case becomes its own ctest test, and the whole
# executable runs once more as one process (<name>.whole), so that cases that pass alone but
# leak state into each other fail.
# Tests of the windows link them all and get a main() that runs headless with a private
# preferences folder. PLATFORM tests get the same main() but link only the platform and LIBS;
# PURE tests, of plain functions, link GTest's own main and only LIBS: their layer's library, so
# that they build without anything above it. SERIAL marks tests that must not share the machine
# with others (real players, real buses). The tests of the windows and the platform link the media
# and network modules, which the application loads on first use; LOADS_MODULES tests do not, and
# load them (or fail to) as the application does; NO_MODULES tests, of code that never loads them
# (the shell's own units), neither link nor load them. NO_SOUND tests run where no sound device can
# be found, even under the test command's sound server (KELVORY_TEST_SOUND=0, which the tests'
# main() reads).
function(kelvory_add_test name)
  cmake_parse_arguments(ARG "PURE;PLATFORM;SERIAL;LOADS_MODULES;NO_MODULES;NO_SOUND" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_LOADS_MODULES)
    # Loads the modules as the application does, from beside its executable, if any.
    add_dependencies(${name} kelvory_media kelvory_network)
  elseif(NOT ARG_PURE AND NOT ARG_NO_MODULES)
    # The modules linked, and kept where no test names them: the application's code finds them
    # in the process (platform/moduleloader.h).
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:kelvory_kept,kelvory_media>"
      "$<LINK_LIBRARY:kelvory_kept,kelvory_network>")
  endif()
  target_compile_definitions(${name} PRIVATE
    KELVORY_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KELVORY_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_PURE)
    target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
    # The header-only helpers of tests/support (a small disk, running as nobody).
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  elseif(ARG_PLATFORM)
    target_link_libraries(${name} PRIVATE kelvory_test_platform ${ARG_LIBS})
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
  if(ARG_NO_SOUND)
    list(APPEND props ENVIRONMENT KELVORY_TEST_SOUND=0)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES ${props})
endfunction()
