#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/tools/solve/Search.h"
#include "apps/tools/solve/Simulation.h"

namespace solve {

// A player that never stops: Infinity runs back to back, each climbed with the
// solver's look-ahead until it ends, for a given stretch of game time.
struct BotOptions {
  double minutes = 30;
  SearchOptions search;  // period, horizon, rollouts, parallel, seed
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
  int bestScore = 0;
  std::vector<Band> bands;
  // Resident memory sampled once a simulated minute.
  std::vector<long> residentKbPerMinute;
};

BotReport RunBot(const SimulationSetup& setup, const BotOptions& options);

// Resident memory of this process in KiB (0 where unknown).
long ResidentKb();

}  // namespace solve
