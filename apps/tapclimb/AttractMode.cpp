/*
 * Plays the shipped replays in a loop, giving each one a fresh engine and a fresh watcher system.
 * The watcher shares one fact with the loop, whether the player acted, and the loop weighs it with
 * the exit code and frame count to decide between going on and returning. A replay that cannot be
 * read is reported and left out; the mode fails only when none is left or an engine fails.
 */
#include "apps/tapclimb/AttractMode.h"

#include <iostream>

#include "apps/tapclimb/Replays.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Runners.h"
#include "engine/render/RenderSystem.h"

namespace tapclimb {

namespace {

// Ends the replay at the player's first key or press and draws the label.
class AttractWatch final : public engine::System {
 public:
  void OnInput(engine::Engine& engine) override {
    if (!engine.input().playerActed()) return;
    interrupted = true;
    engine.Quit(0);
  }
  void OnAnimate(engine::Engine& engine, float) override {
    auto* render = engine.FindSystem<engine::RenderSystem>();
    if (!render) return;
    engine::TextRun run;
    run.text = "DEMO";
    run.pixelSize = 22;
    run.color = engine::Color{1, 1, 1, 0.85f};
    const float top = static_cast<float>(engine.input().screenHeight()) - 14.0f;
    render->drawList().AddText(kOverlayLayer, 0, {14.0f, top}, run);
  }
  bool interrupted = false;

 private:
  static constexpr int kOverlayLayer = 2;  // above the world (0) and the UI (1)
};

}  // namespace

AttractEnd RunAttractMode(const Options& options) {
  std::string error;
  Options o = options;
  o.headless = false;
  // MakeReplayEngine keeps the screenshot list of the options, so without this each replay would
  // write those files again.
  o.screenshots.clear();
  std::vector<std::filesystem::path> files;
  {
    const auto root = !options.content.empty()
                          ? std::optional<std::filesystem::path>(options.content)
                          : engine::FindContentRoot();
    if (root) files = ShippedReplays(*root);
  }
  std::vector<Replay> replays;
  for (const auto& f : files) {
    Replay r;
    if (LoadReplay(f, r, error))
      replays.push_back(std::move(r));
    else
      std::cerr << "tapclimb: " << error << '\n';
  }
  if (replays.empty()) {
    std::cerr << "tapclimb: --demo: no replays found in the content's Replays folder\n";
    return AttractEnd::Failed;
  }
  for (std::size_t i = 0;; i = (i + 1) % replays.size()) {
    auto eng = MakeReplayEngine(o, replays[i], false, error);
    if (!eng) {
      std::cerr << "tapclimb: --demo: " << error << '\n';
      return AttractEnd::Failed;
    }
    auto watch = std::make_unique<AttractWatch>();
    // The engine takes ownership of the watcher; this pointer stays good because eng outlives its
    // last use in the loop body.
    AttractWatch* w = watch.get();
    eng->AddSystem(std::move(watch));
    const int code = engine::RunDesktop(*eng);
    // Must come first: the player's act quits with code 0 before the replay's end, which the last
    // test would take for a closed window.
    if (w->interrupted) return AttractEnd::ToMenu;
    if (code != 0) return AttractEnd::Failed;
    // Stopping with frameCount 300 in a 600-frame replay gives 301 < 600, so the window was
    // closed; 599 gives 600 and the next replay starts.
    if (eng->time().frameCount + 1 < replays[i].frames) return AttractEnd::Closed;
  }
}

}  // namespace tapclimb
