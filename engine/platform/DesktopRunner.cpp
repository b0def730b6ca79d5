#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "engine/platform/Runners.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnfocusedWaitMs = 100;    // how long an unfocused frame sleeps on events
constexpr int kAssumedRefreshRate = 60;  // for a display that does not say
// Displays report whole frames a second, rounded: the cap sits half a frame
// above, so that it never holds back a present that waits for vsync (which
// would drop a frame now and then) and still keeps a loop without vsync at the
// display's rate.
constexpr double kRefreshRounding = 0.5;

// Holds frames to at least a period apart; late frames do not bank time for a
// burst of catch-up frames.
class FrameCap {
 public:
  void Wait(double periodSeconds) {
    const auto now = Clock::now();
    if (periodSeconds <= 0) {
      next_ = now;
      return;
    }
    if (now < next_) std::this_thread::sleep_until(next_);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
    next_ = std::max(next_, now) + period;
    if (next_ < now) next_ = now + period;
  }

 private:
  Clock::time_point next_{};
};

}  // namespace

int RunDesktop(Engine& engine) {
  FrameCap cap;
  WindowSystem* window = engine.FindSystem<WindowSystem>();
  for (;;) {
    const int refresh =
        window && window->refreshRate() > 0 ? window->refreshRate() : kAssumedRefreshRate;
    const int target = engine.time().targetFrameRate;
    // The frame-rate cap stays a cap; and where no vsync holds the presents
    // back, the loop still never runs faster than the display shows frames.
    cap.Wait(std::max(target > 0 ? 1.0 / target : 0.0, 1.0 / (refresh + kRefreshRounding)));
    // Without focus the game is paused: sleep on the event queue instead of
    // spinning, and wake at once when something happens.
    if (window && !window->focused()) window->WaitForEvent(kUnfocusedWaitMs);
    if (!engine.RunFrame()) break;
    engine.PresentFrame();
  }
  return engine.exitCode();
}

}  // namespace engine
