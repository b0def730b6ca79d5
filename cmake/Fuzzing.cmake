# -DTAPCLIMB_FUZZ=ON builds the libFuzzer targets under fuzz/ instead of the game
# and its tests. It needs clang (CC=clang-14 CXX=clang++-14) and a build folder
# of its own: every library is instrumented for coverage, address and
# undefined behaviour, which no normal build wants.
option(TAPCLIMB_FUZZ "Build the libFuzzer targets (clang, separate build folder)" OFF)
if(TAPCLIMB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAPCLIMB_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
  endif()
  if(TAPCLIMB_SANITIZE STREQUAL "")
    set(TAPCLIMB_SANITIZE address)
  endif()
  # -O1 with line tables: quick to build, fast enough to fuzz, readable stacks.
  add_compile_options(-fsanitize=fuzzer-no-link -O1 -gline-tables-only)
  set(TAPCLIMB_BENCH OFF)
endif()
