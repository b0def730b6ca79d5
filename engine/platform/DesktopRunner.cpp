#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "engine/platform/Runners.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {

constexpr int kUnfocusedWaitMs = 100;  // how long an unfocused frame sleeps on events

// Caps the frame rate at the target when one is set; vsync usually caps first.
class FrameCap {
 public:
  void Wait(int targetFrameRate) {
    const auto now = std::chrono::steady_clock::now();
    if (targetFrameRate <= 0) {
      next_ = now;
      return;
    }
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / targetFrameRate));
    if (now < next_) std::this_thread::sleep_until(next_);
    // Late frames do not bank time for a burst of catch-up frames.
    next_ = std::max(next_, now) + period;
    if (next_ < now) next_ = now + period;
  }

 private:
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace

int RunDesktop(Engine& engine) {
  FrameCap cap;
  WindowSystem* window = engine.FindSystem<WindowSystem>();
  for (;;) {
    cap.Wait(engine.time().targetFrameRate);
    // Without focus the game is paused: sleep on the event queue instead of
    // spinning, and wake at once when something happens.
    if (window && !window->focused()) window->WaitForEvent(kUnfocusedWaitMs);
    if (!engine.RunFrame()) break;
    engine.PresentFrame();
  }
  return engine.exitCode();
}

}  // namespace engine
