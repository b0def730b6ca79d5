#pragma once

#include <cstdint>

namespace engine {

// The frame clock. Headless, unscaled and real time follow the fixed frame time,
// so a run with the same flags is the same run.
struct Time {
  float deltaTime = 0;          // game seconds of this frame (scaled)
  float unscaledDeltaTime = 0;  // real seconds of this frame
  double time = 0;              // game seconds at the start of this frame
  double unscaledTime = 0;      // unscaled seconds at the start of this frame
  double realtimeSinceStartup = 0;
  float timeScale = 1;
  int targetFrameRate = -1;      // -1: as fast as vsync allows
  std::uint64_t frameCount = 0;  // number of the current frame, from 0
};

}  // namespace engine
