#pragma once

#include "apps/tapclimb/CommandLine.h"

namespace tapclimb {

// Where no window can appear: plays the Level 1 replay headless and writes a
// contact sheet of the climb (a frame a second, in a grid) to the current
// folder, printing its path and how the run ended. Returns the exit code.
int RunWithoutDisplay(const Options& options);

}  // namespace tapclimb
