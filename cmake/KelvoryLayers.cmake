# kelvory_expose_headers(<target> [BASE <dir>])
#
# The program is built as a stack of libraries, one per layer, and each library shows the headers
# it lists in its sources, and nothing else, under the names they have below BASE (the source
# folder "src" unless told): "platform/base/folderitem.h", "export/core/pagetext.h". The names are links in
# a folder of the build tree that belongs to the library alone, given to whatever links it. So a
# file that includes a header of a layer its library does not link stops the build with "No such
# file or directory", where one include root for the whole tree would let the include through.
#
# Call it once the target holds all its sources. A header that no library lists cannot be
# included from another folder.
function(kelvory_expose_headers target)
  cmake_parse_arguments(ARG "" "BASE" "" ${ARGN})
  if(NOT ARG_BASE)
    set(ARG_BASE "${PROJECT_SOURCE_DIR}/src")
  endif()
  cmake_path(NORMAL_PATH ARG_BASE)
  set(root "${PROJECT_BINARY_DIR}/layers/${target}")
  # Made afresh at every configure, so that a header renamed or dropped from the list goes too.
  file(REMOVE_RECURSE "${root}")
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE header)
    cmake_path(IS_PREFIX ARG_BASE "${header}" inside)
    if(NOT inside)
      message(FATAL_ERROR "${target}: ${header} lies outside ${ARG_BASE}")
    endif()
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${ARG_BASE}" OUTPUT_VARIABLE name)
    cmake_path(GET name PARENT_PATH folder)
    file(MAKE_DIRECTORY "${root}/${folder}")
    file(CREATE_LINK "${header}" "${root}/${name}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${root}>")
endfunction()

# kelvory_see_headers(<target> <module>)
#
# The target sees the headers that the module shows, without linking it: a module that the
# application loads on first use is reached through the virtual functions of the objects its
# headers declare, never by a direct call.
function(kelvory_see_headers target module)
  target_include_directories(${target} PUBLIC
    "$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/layers/${module}>")
endfunction()

# kelvory_add_module(<target> OUTPUT_NAME <name> SOURCES <files...> [PUBLIC <libs...>]
#                    [PRIVATE <libs...>])
#
# A module: a shared library that the application loads from beside its executable when it first
# needs it, and that the tests link. It shows its headers as a layer does, lies at the top of the
# build folder (lib<name>.so) and is installed beside the executable. It needs nothing of the
# application: whatever it uses of ours is compiled into it, which the linker holds it to.
function(kelvory_add_module target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  kelvory_expose_headers(${target})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_options(${target} PRIVATE LINKER:--no-undefined)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
  install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_BINDIR}")
endfunction()
