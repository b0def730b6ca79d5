# Link-time optimisation of an optimised native build: the frame's code is
# spread over many small functions in the engine's libraries, which the
# compiler can only inline across files at link time (about 4 % off the
# headless frame). Floating-point results stay the same: no option here lets
# the compiler reorder arithmetic. Off under the sanitizers and in the fuzzing
# and web builds, whose own instrumentation and linker go their own way.
option(TAPCLIMB_LTO "Optimise across files at link time (optimised native builds)" ON)
if(TAPCLIMB_LTO AND TAPCLIMB_SANITIZE STREQUAL "" AND NOT TAPCLIMB_FUZZ AND NOT EMSCRIPTEN
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES C CXX)
  if(ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(STATUS "Link-time optimisation is not available here: ${ipo_output}")
  endif()
endif()
