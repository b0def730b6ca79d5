# The hardening a distribution builds with: fortified libc calls, stack
# protector, read-only relocations bound at start-up. Off under the sanitizers
# and in the fuzzing build, which instrument the same calls themselves, and in
# the web build (WebAssembly has no such loader, and emscripten's libc no stack
# protector).
option(TAPCLIMB_HARDEN "Build with the distribution hardening flags" ON)
set(TAPCLIMB_HARDENED OFF)
if(TAPCLIMB_HARDEN AND TAPCLIMB_SANITIZE STREQUAL "" AND NOT TAPCLIMB_FUZZ AND NOT EMSCRIPTEN)
  set(TAPCLIMB_HARDENED ON)
  # Fortification needs an optimised build; -U first, as some compilers define it already.
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
