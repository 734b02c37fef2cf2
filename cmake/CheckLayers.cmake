# Fails when a file of src/ includes a header of a folder above its own: the same one-way rule
# the libraries' links enforce, checked before anything is compiled.
#   cmake -DSRC=<src folder> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

# The folders each folder may include from (besides its own); app may include every folder.
set(allowed_text "")
set(allowed_net text)
set(allowed_win text res)
set(allowed_feed text net win)
set(allowed_calc text)
set(allowed_detail text net feed win)
set(allowed_help text net win)
set(allowed_res "")

set(wrong "")
file(GLOB folders RELATIVE ${SRC} ${SRC}/*)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SRC}/${folder} OR folder STREQUAL "app")
    continue()
  endif()
  file(GLOB_RECURSE sources ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp ${SRC}/${folder}/*.in)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE ".*\"([a-z_]+)/.*" "\\1" used "${line}")
      if(NOT used STREQUAL folder AND NOT used IN_LIST allowed_${folder})
        file(RELATIVE_PATH shown ${SRC} ${source})
        list(APPEND wrong "src/${shown} includes ${used}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
message(STATUS "Every include of src/ runs down the layers")
