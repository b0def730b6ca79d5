# Our own code builds clean with these; third-party headers come in as SYSTEM.
# -Wrestrict is off: g++ 12 reports it falsely on ordinary string concatenation
# (GCC bug 105329).
# A fuzzing build (clang) reports warnings but does not stop on them: g++ is the gate.
function(tapclimb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<NOT:$<BOOL:${TAPCLIMB_FUZZ}>>:-Werror>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
