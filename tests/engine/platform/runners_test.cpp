// The runners and the frame step they share: pacing lives in the runner, so the
// step itself never sleeps, whatever the window's focus or frame-rate cap.
#include "engine/platform/Runners.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the steps and the presents that follow them; quits with a code at a frame.
class StepProbe final : public engine::System {
 public:
  void OnInput(engine::Engine& engine) override {
    ++steps;
    if (quitAt && engine.time().frameCount == *quitAt) engine.Quit(quitCode);
  }
  void OnPresent(engine::Engine&) override { ++presents; }
  int steps = 0, presents = 0;
  std::optional<std::uint64_t> quitAt;
  int quitCode = 0;
};

// A window over SDL's dummy video driver.
struct WindowedEngine {
  explicit WindowedEngine(std::optional<std::uint64_t> frames = {}) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::EngineConfig c;
    c.headless = false;
    c.fixedTime = true;
    c.frames = frames;
    c.contentRoot = content.path();
    c.quietLog = true;
    eng = std::make_unique<engine::Engine>(c);
    eng->AddSystem(std::make_unique<engine::WindowSystem>(*eng));
    auto p = std::make_unique<StepProbe>();
    probe = p.get();
    eng->AddSystem(std::move(p));
    eng->AddSystem(std::make_unique<engine::RenderSystem>(*eng));
  }
  ~WindowedEngine() {
    eng.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  void LoseFocus() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
  }
  testing_support::TempDir content;
  std::unique_ptr<engine::Engine> eng;
  StepProbe* probe = nullptr;
};

TEST(FrameStep, NeverSleepsForTheFrameRateCapOrAWindowWithoutFocus) {
  WindowedEngine w;
  w.eng->time().targetFrameRate = 2;  // a runner would wait half a second a frame
  w.LoseFocus();                      // and a tenth of one on the events
  const auto start = Clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.eng->RunFrame());
  EXPECT_TRUE(w.eng->paused());
  EXPECT_LT(SecondsSince(start), 1.0) << "paced runs would take 2.4 s";
  EXPECT_EQ(w.probe->presents, 0) << "the step leaves presenting to the runner";
}

TEST(DesktopRunner, CapsTheFrameRateAndPresentsEveryFrame) {
  WindowedEngine w(6);
  w.eng->time().targetFrameRate = 20;
  const auto start = Clock::now();
  EXPECT_EQ(engine::RunDesktop(*w.eng), 0);
  // Six frames at 20 a second: five periods of 50 ms at least.
  EXPECT_GE(SecondsSince(start), 0.25);
  EXPECT_EQ(w.probe->steps, 6);
  EXPECT_EQ(w.probe->presents, 6);
}

TEST(DesktopRunner, NeverRunsFasterThanTheDisplayWhateverTheFrameRateCap) {
  // The dummy display names no refresh rate: 60 a second is assumed, and no
  // present waits for it (no vsync), so the runner alone holds the frames back.
  WindowedEngine w(31);
  w.eng->time().targetFrameRate = 1000;  // the game's cap
  const auto start = Clock::now();
  EXPECT_EQ(engine::RunDesktop(*w.eng), 0);
  EXPECT_GE(SecondsSince(start), 30 / 60.5);
  EXPECT_EQ(w.probe->presents, 31);
}

TEST(DesktopRunner, SleepsOnTheEventsWhileTheWindowHasNoFocus) {
  WindowedEngine w(4);
  w.LoseFocus();  // taken by frame 0; frames 1 to 3 each wait up to 100 ms first
  const auto start = Clock::now();
  EXPECT_EQ(engine::RunDesktop(*w.eng), 0);
  EXPECT_GE(SecondsSince(start), 0.3);
  EXPECT_EQ(w.probe->steps, 4);
}

TEST(Runners, RunUntilTheEngineStopsAndReturnItsExitCode) {
  struct Case {
    const char* name;
    bool headless;
    std::optional<std::uint64_t> quitAt;
    int quitCode;
    int steps, exitCode;
  };
  const Case cases[] = {
      {"headless, to the last frame", true, {}, 0, 8, 0},
      {"headless, quit early", true, 3, 4, 4, 4},
      {"window, quit early", false, 2, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<WindowedEngine> window;
    std::unique_ptr<testing_support::HeadlessEngine> headless;
    engine::Engine* eng = nullptr;
    if (c.headless) {
      engine::EngineConfig config;
      config.frames = 8;
      headless = std::make_unique<testing_support::HeadlessEngine>(config);
      eng = headless->engine.get();
      eng->AddSystem(std::make_unique<StepProbe>());
    } else {
      window = std::make_unique<WindowedEngine>(8);
      eng = window->eng.get();
    }
    auto* probe = eng->FindSystem<StepProbe>();
    probe->quitAt = c.quitAt;
    probe->quitCode = c.quitCode;
    EXPECT_EQ(engine::RunEngine(*eng), c.exitCode);
    EXPECT_EQ(probe->steps, c.steps);
  }
}

}  // namespace
