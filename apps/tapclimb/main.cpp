#include <iostream>

#include "apps/tapclimb/Application.h"
#include "apps/tapclimb/CommandLine.h"

int main(int argc, char** argv) {
  tapclimb::Options options;
  const tapclimb::ParseResult parsed = tapclimb::ParseCommandLine(argc, argv, options);
  if (parsed.outcome == tapclimb::ParseResult::Outcome::Exit) {
    (parsed.exitCode == 0 ? std::cout : std::cerr)
        << parsed.output << (parsed.exitCode ? "\n" : "");
    return parsed.exitCode;
  }
  return tapclimb::RunApplication(options);
}
