#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace tapclimb {

// Everything the command line can set. Later features add their own flags here.
struct Options {
  bool headless = false;
  std::optional<double> dt;
  std::optional<std::uint64_t> frames;
  std::optional<std::uint64_t> seed;
  std::string dataDir;
  std::string content;
  std::string scene;
  std::string input;
  std::string trace;
  bool traceDrawn = false;
  std::string audioOut;
  int width = 540;
  int height = 960;
  bool sizeGiven = false;  // --size: exactly that, over the window's kept size
  std::vector<engine::Screenshot> screenshots;
  std::set<std::uint64_t> stateAt;
  std::string analyticsDeps;
  bool demo = false;
  // The ads SDK stand-in: chance that a load fills (0..1), seconds per report.
  std::optional<double> adsFill;
  std::optional<double> adsLatency;
};

struct ParseResult {
  enum class Outcome { Run, Exit };
  Outcome outcome = Outcome::Run;
  int exitCode = 0;    // for Exit: 0 after --help/--version, 2 for a bad command line
  std::string output;  // what to print (help text, version, or the error)
};

ParseResult ParseCommandLine(int argc, const char* const* argv, Options& out);

}  // namespace tapclimb
