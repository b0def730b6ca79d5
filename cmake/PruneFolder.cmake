# cmake -DFOLDER=dir -DKEEP=a,b,c -P PruneFolder.cmake
# Removes the files of FOLDER that are not named in KEEP: a generated folder in
# an existing build tree must not keep the outputs of an older generator (a
# clip in a format no longer made would still be found and loaded beside the
# new one).
cmake_policy(SET CMP0057 NEW)
if(NOT IS_DIRECTORY "${FOLDER}")
  return()
endif()
string(REPLACE "," ";" KEEP "${KEEP}")
file(GLOB present LIST_DIRECTORIES false "${FOLDER}/*")
foreach(file IN LISTS present)
  get_filename_component(name "${file}" NAME)
  if(NOT name IN_LIST KEEP)
    message(STATUS "Removing ${file}: no longer generated")
    file(REMOVE "${file}")
  endif()
endforeach()
