#pragma once

#include <memory>

#include "engine/System.h"

namespace tapclimb {

// For start-up measurements (bench/startup_bench): when the environment names
// a file descriptor in TAPCLIMB_FIRST_FRAME_FD, one byte goes to it as soon as
// the first frame has been presented (in a window) or has ended (headless),
// and the descriptor is closed. Null when the variable is not set.
std::unique_ptr<engine::System> MakeFirstFrameSignal();

}  // namespace tapclimb
