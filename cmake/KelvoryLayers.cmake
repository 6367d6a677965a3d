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
