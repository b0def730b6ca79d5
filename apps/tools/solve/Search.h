#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/tools/solve/Simulation.h"

namespace solve {

struct Goal {
  bool infinity = false;
  int height = 200;  // Infinity: the score to climb above
};

struct SearchOptions {
  int period = 4;    // frames between two decisions (tap left, tap right or none)
  int horizon = 96;  // frames each decision looks ahead
  int rollouts = 8;  // random continuations tried per decision
  int parallel = 8;  // forked copies at a time
  int maxFrames = 40000;
  int maxRetreats = 40;
  std::uint64_t seed = 1;  // the search's own randomness, not the game's
  bool verbose = false;
};

struct ScriptLine {
  std::uint64_t frame = 0;
  engine::InputEvent event;
};

struct SearchResult {
  bool solved = false;
  std::string message;  // why it failed, or a summary
  std::vector<ScriptLine> script;
  std::uint64_t frames = 0;     // frames of the whole run
  std::uint64_t simulated = 0;  // frames simulated by the search, copies included
  bool forked = false;          // whether snapshots were forks (else prefix replays)
};

// Finds taps that take the game from its menu to the goal and on to the menu again.
SearchResult Solve(const SimulationSetup& setup, const Goal& goal, const SearchOptions& options);

// The script as input-script text, with a header comment.
std::string ScriptText(const std::vector<ScriptLine>& script, const std::string& header);

// The events of a parsed input script as script lines.
std::vector<ScriptLine> LinesOf(const engine::InputScript& script);

// Replays a script from a fresh simulation and reports the end state after
// `tail` extra frames: what a replay check sees.
struct ReplayEnd {
  bool ok = false;
  std::string message;
  Probe probe;
  std::uint64_t frames = 0;
};
ReplayEnd Replay(const SimulationSetup& setup, const std::vector<ScriptLine>& script,
                 std::uint64_t frames);

}  // namespace solve
