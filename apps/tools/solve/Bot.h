#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/tools/solve/Search.h"
#include "apps/tools/solve/Simulation.h"

namespace solve {

// A player that never stops: Infinity runs back to back for a given stretch
// of game time. Each run is climbed with the solver's look-ahead, planned
// ahead of the player in forked copies that back off from dead ends as the
// solver does; a run ends where the planner finds no way on.
struct BotOptions {
  double minutes = 30;
  SearchOptions search;  // period, horizon, rollouts, parallel, seed
  int maxRetreats = 40;  // per stretch planned
  int runHeight = 0;     // above 0: a run that reaches this score stops tapping and ends
  bool record = false;   // keep the player's input (BotReport::played)
};

// Figures of one band of 100 units of height (score 0-99 is band 0, ...).
struct Band {
  int band = 0;
  std::uint64_t frames = 0;
  std::vector<double> frameSeconds;  // the game's own frames, not the look-ahead's
  std::size_t maxObjects = 0;        // live scene objects
  std::size_t maxComponents = 0;
  long maxResidentKb = 0;
  double Percentile(double p) const;
};

struct BotReport {
  bool ok = false;
  std::string message;
  std::uint64_t frames = 0;
  int runs = 0;  // runs started
  int lost = 0;  // runs the planner found no way on for
  int retreats = 0;
  int surprises =
      0;  // runs that ended where the plan said the ball lives (never, if deterministic)
  int bestScore = 0;
  std::vector<int> runScores;  // the highest score of each run, in order
  // With BotOptions::record: every event the player's frames took, so that the
  // session can be played again from an input script.
  std::vector<ScriptLine> played;
  std::vector<Band> bands;
  // Resident memory sampled once a simulated minute.
  std::vector<long> residentKbPerMinute;
};

BotReport RunBot(const SimulationSetup& setup, const BotOptions& options);

// Resident memory of this process in KiB (0 where unknown).
long ResidentKb();

}  // namespace solve
