# Our own code builds clean with these; third-party headers come in as SYSTEM.
function(tapclimb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
