#pragma once

#include "apps/tapclimb/CommandLine.h"

namespace tapclimb {

enum class AttractEnd {
  ToMenu,  // the player pressed a key or the screen: the game proper starts
  Closed,  // the window was closed
  Failed,  // no replay could be played
};

// Plays the shipped replays one after another in the window, with a small
// "DEMO" label, round and round until the player acts.
AttractEnd RunAttractMode(const Options& options);

}  // namespace tapclimb
