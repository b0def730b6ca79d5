#pragma once

#include "apps/tapclimb/CommandLine.h"

namespace tapclimb {

// Builds the engine from the options, loads the first scene and runs the loop.
// Returns the process exit code.
int RunApplication(const Options& options);

}  // namespace tapclimb
