// The game played for a few frames from a fuzzed save record: the main scene
// starts with the input as the record under "Save"; a Level-mode climb is
// started and the ball put just above the level's end, so the level is
// completed and the record advanced; then Infinity mode is switched to and a
// run started, which places the best-score marker from the record. Any record
// is played without a crash or undefined behaviour, and what the game stores
// is always a record it reads back.

#include <memory>

#include "engine/Backends.h"
#include "engine/physics/RigidBody2D.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameSetup.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/persistence/Save.h"

namespace {

engine::InputEvent Click(const std::string& name) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Click;
  ev.name = name;
  return ev;
}

class Game {
 public:
  explicit Game(const std::string& record) {
    engine::EngineConfig config;
    config.headless = true;
    config.quietLog = true;
    config.contentRoot = TAPCLIMB_FUZZ_GAME_CONTENT;
    config.settings["workers"] = "inline";  // no threads: quick and reproducible
    engine_ = std::make_unique<engine::Engine>(config);
    engine::AddEngineSystems(*engine_);
    InstallGame(*engine_);
    engine_->prefs().SetString(SaveController::kKey, record);
    std::string error;
    ok_ = engine_->scenes().LoadScene("MainScene", error);
  }

  bool ok() const { return ok_; }
  engine::Engine& engine() { return *engine_; }

  // Runs frames until the named control is active (or the frames run out).
  bool RunUntilShown(const std::string& name, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (engine::GameObject* o = engine_->world().Find(name); o && o->activeInHierarchy())
        return true;
      if (!engine_->RunFrame()) return false;
    }
    return false;
  }
  void Frames(int n, std::vector<engine::InputEvent> first = {}) {
    for (auto& ev : first) engine_->QueueInputEvent(ev);
    for (int i = 0; i < n; ++i) engine_->RunFrame();
  }

 private:
  std::unique_ptr<engine::Engine> engine_;
  bool ok_ = false;
};

constexpr int kSettle = 20;  // frames for a screen's entrance to finish

// Completes a Level-mode level from the record; returns what the game stored.
std::string CompleteALevel(const std::string& record) {
  Game game(record);
  if (!game.ok()) fuzzing::Fail("the main scene did not load");
  if (game.RunUntilShown("PlayButton", 300)) {
    game.Frames(kSettle, {Click("PlayButton")});
    App* app = App::Instance;
    if (app && app->appView && app->appView->ballView) {
      // Just above the level's end: the next frames complete the level.
      app->appView->ballView->transform().SetPosition({0, 50.5f, 0});
      if (engine::RigidBody2D* body = app->appView->ballView->rigbody.get())
        body->SetVelocity({0, 5});
      game.Frames(10);
    }
  }
  return game.engine().prefs().GetString(SaveController::kKey, "");
}

// Starts an Infinity run from the record (the best-score marker is placed).
void StartAnInfinityRun(const std::string& record) {
  Game game(record);
  if (!game.RunUntilShown("PlayButton", 300)) return;
  game.Frames(kSettle, {Click("ModeButton")});
  if (game.RunUntilShown("PlayButton", 300)) game.Frames(kSettle, {Click("PlayButton")});
  game.Frames(30);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stored = CompleteALevel(fuzzing::Text(data, size));
  SaveModel::SaveObject check;
  std::string error;
  if (!SaveController::ParseRecord(stored, check, error))
    fuzzing::Fail("the game stored a record it cannot read: " + stored + " (" + error + ")");
  StartAnInfinityRun(stored);
  return 0;
}
