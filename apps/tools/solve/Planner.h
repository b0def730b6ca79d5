#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/tools/solve/Lookahead.h"

// Plans a climb ahead of a player that never goes back. The player's own
// process stays where it is; each attempt runs in a forked copy that replays
// the plan so far and searches on with the look-ahead. Where an attempt dies,
// the next one starts from an earlier decision, as the solver's retreats do,
// but never from before the player's present state.
namespace solve {

struct Plan {
  bool ok = false;        // the plan reached the asked length
  bool broken = false;    // not ok because a copy of the game failed, not for want of a way on
  std::string message;    // why not
  std::vector<Act> acts;  // one per decision period, from the present state
  int retreats = 0;
};

// The furthest a retreat takes an attempt back: 6, 12, 24, then 48 acts.
constexpr std::size_t kFurthestRetreat = std::size_t{6} << 3;

struct PlanOptions {
  SearchOptions search;  // period, horizon, rollouts, parallel, seed
  int maxRetreats = 40;
  // Acts in a row without a higher score that count as a dead end, as a
  // death does: a ball can be kept alive below a gap it never finds.
  int stallLimit = 96;
};

// Extends `plan` (acts still to be played from the driver's present state) to
// `length` acts. stalled: acts the ball has already gone without a higher
// score. key: keeps the randomness of different plannings apart.
// The driver must be single-threaded (see SingleThreaded()); it is not moved.
Plan PlanAhead(Driver& run, const Goal& goal, const PlanOptions& options, std::vector<Act> plan,
               std::size_t length, int stalled, std::uint64_t key);

// Plays one planned act: its events, then the frames up to the next decision.
// `frame` runs one frame with events and says whether the engine goes on.
template <typename FrameFn>
bool PlayAct(Act act, int period, FrameFn&& frame) {
  if (!frame(EventsFor(act))) return false;
  for (int i = 1; i < period; ++i)
    if (!frame(std::vector<engine::InputEvent>{})) return false;
  return true;
}

}  // namespace solve
