# Our own code builds clean with these; third-party headers come in as SYSTEM.
# -Wrestrict is off: g++ 12 reports it falsely on ordinary string concatenation
# (GCC bug 105329). TAPCLIMB_WERROR (CI and scripts/test, for g++ and clang
# alike) makes any warning stop the build.
function(tapclimb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TAPCLIMB_WERROR}>:-Werror>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
