#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "apps/tapclimb/Application.h"
#include "apps/tapclimb/CommandLine.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // One heap for all of the game's threads: its workers allocate little, and a
  // heap of each one's own kept about 1 MB more resident in a window.
  mallopt(M_ARENA_MAX, 1);
#endif
  tapclimb::Options options;
  const tapclimb::ParseResult parsed = tapclimb::ParseCommandLine(argc, argv, options);
  if (parsed.outcome == tapclimb::ParseResult::Outcome::Exit) {
    (parsed.exitCode == 0 ? std::cout : std::cerr)
        << parsed.output << (parsed.exitCode ? "\n" : "");
    return parsed.exitCode;
  }
  return tapclimb::RunApplication(options);
}
