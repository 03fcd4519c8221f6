# Every source folder is one target, and its headers are included with the
# folder's name: #include "rows/scan.h". A target's include root holds a link
# to its own folder only, so a file sees the folders its target links and no
# others: an include that runs back up a floor fails to compile.
#   quarrow_folder_includes(target [DIR folder])   DIR defaults to the current one
function(quarrow_folder_includes target)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(folder ${ARG_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/folders/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${ARG_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
