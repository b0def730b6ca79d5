#pragma once

// The shared game fixture, set up for the ball, camera, glint, death and
// level-complete tests: by default its level templates are emptied, so the play
// field holds only what a test puts into it and a ball moved by the test meets
// no obstacle by chance.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UIText.h"
#include "game/ball/BallController.h"
#include "game/ball/BallModel.h"
#include "game/ball/BallView.h"
#include "game/ball/Blick.h"
#include "game/ball/Camera.h"
#include "game/ball/CustomStandaloneInputModule.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/levels/LevelConverter.h"
#include "game/persistence/Save.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"
#include "tests/game/support/GameFixture.h"
#include "tests/support/TestSupport.h"

namespace ball_test {

using nlohmann::json;
using nlohmann::ordered_json;

// Runs a callback once from inside a frame's per-frame steps, where game code runs.
class FrameHook : public engine::Behaviour {
  ENGINE_COMPONENT(FrameHook)
 public:
  FrameHook() = default;
  FrameHook(const FrameHook& o) : engine::Behaviour(o) {}
  std::function<void()> once;

 protected:
  void OnUpdate() override {
    if (!once) return;
    auto f = std::move(once);
    once = nullptr;
    f();
  }
};

// Records the broadcasts that reach it (a controller on an active object), in
// phase 2, with the frame they came in.
class EventRecorder : public Controller {
  ENGINE_COMPONENT(EventRecorder)
 public:
  struct Seen {
    Enums::EventName name;
    std::uint64_t frame;
  };
  std::vector<Seen> seen;
  void Initialize() override {}
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName e, engine::Object*, const NotificationParams&) override {
    seen.push_back({e, engine::Engine::Get().time().frameCount});
  }
  GAME_NO_LATE_NOTIFICATION
  int Count(Enums::EventName e) const {
    int n = 0;
    for (const Seen& s : seen) n += s.name == e ? 1 : 0;
    return n;
  }
  std::vector<Enums::EventName> Taps() const {
    std::vector<Enums::EventName> out;
    for (const Seen& s : seen)
      if (s.name == Enums::EventName::TapLeft || s.name == Enums::EventName::TapRight)
        out.push_back(s.name);
    return out;
  }
};

struct Options {
  // Empty level templates: no obstacles anywhere.
  bool emptyLevels = true;
  // The ball's mass; 0 keeps the fixture's.
  float ballMass = 0;
  bool showLevel = false;
  // Pieces per shatter group, replacing the fixture's groups; empty keeps them.
  // "ParticleForBallDestroy" stays the last group.
  std::vector<int> shatterGroups;
  // A shatter object without any child (no pieces, no particle effect).
  bool bareShatter = false;
  std::map<std::string, std::string> settings;
  // Further edits of the scene document, and whether start-up must log no error.
  std::function<void(ordered_json&)> edit;
  bool expectCleanStart = true;
};

inline void EditScene(const Options& o, ordered_json& scene) {
  using game_testing::SceneComponent;
  using game_testing::SceneNode;
  if (o.ballMass > 0)
    (*SceneComponent(*SceneNode(scene, "App/Views/Ball"), "RigidBody2D"))["mass"] = o.ballMass;
  if (o.showLevel)
    (*SceneComponent(*SceneNode(scene, "App/Controllers/LevelConverter"),
                     "LevelConverter"))["showLevel"] = true;
  if (!o.shatterGroups.empty()) {
    ordered_json& shatter = *SceneNode(scene, "App/Views/BallDestroy");
    ordered_json particle;
    for (auto& child : shatter["children"])
      if (child["name"] == "ParticleForBallDestroy") particle = child;
    ordered_json groups = ordered_json::array();
    for (std::size_t g = 0; g < o.shatterGroups.size(); ++g) {
      ordered_json pieces = ordered_json::array();
      for (int j = 0; j < o.shatterGroups[g]; ++j)
        pieces.push_back(
            {{"name", "Piece" + std::to_string(j)},
             {"components", {{{"type", "RigidBody2D"}, {"mass", 1}, {"gravityScale", 0}}}}});
      groups.push_back({{"name", "Group" + std::to_string(g)}, {"children", pieces}});
    }
    groups.push_back(particle);
    shatter["children"] = groups;
  }
  if (o.bareShatter)
    (*SceneNode(scene, "App/Views/BallDestroy"))["children"] = ordered_json::array();
  if (o.edit) o.edit(scene);
}

struct Game {
  explicit Game(Options options = {}) : fx(Make(options)) {
    started = fx.Start();
    EXPECT_TRUE(started);
    app = fx.app();
  }

  static game_testing::GameFixtureOptions Make(Options o) {
    game_testing::GameFixtureOptions f;
    f.settings = o.settings;
    f.expectCleanStart = o.expectCleanStart;
    f.editScene = [o](ordered_json& scene) {
      EditScene(o, scene);
      if (!o.emptyLevels) return;
      // Runs after the content is copied and before the scene loads.
      engine::Engine& eng = engine::Engine::Get();
      for (int n = 1; n <= 20; ++n)
        testing_support::WriteFile(
            eng.resources().root() / ("Prefabs/Levels/Level" + std::to_string(n) + ".json"),
            R"({"name": "Level)" + std::to_string(n) + "\"}");
    };
    return f;
  }

  engine::Engine& eng() { return fx.engine(); }
  void Frames(int n) {
    fx.Frames(n);
    framesRun += n;
  }
  // One fixed physics step now, with everything around it (contacts included).
  void PhysicsStep() { eng().FindSystem<engine::PhysicsSystem>()->Step(); }

  ApplicationModel& model() { return *app->appModel; }
  ApplicationView& view() { return *app->appView; }
  ApplicationController& controllers() { return *app->appController; }
  BallModel& ballModel() { return *model().ballModel; }
  BallController& ball() { return *controllers().ballController; }
  BallView& ballView() { return *view().ballView; }
  engine::GameObject& ballObject() { return *ballView().gameObject(); }
  engine::RigidBody2D& body() { return *ballView().rigbody; }
  engine::TrailRenderer& trail() { return *ballObject().GetComponent<engine::TrailRenderer>(); }
  CameraView& camera() { return *view().cameraView; }
  float cameraY() { return camera().transform().position().y; }
  float ballY() { return ballObject().transform().position().y; }
  SaveModel::SaveObject& record() { return model().saveModel->saveObject; }
  LevelCompleteView& levelCompleteView() { return *view().canvasView->levelCompleteView; }
  LevelCompleteController& levelComplete() { return *controllers().levelCompleteController; }
  BallDestroyController& death() { return *controllers().ballDestroyController; }
  BallDestroyView& shatter() { return *view().ballDestroyView; }
  GameUIView& hud() { return *view().canvasView->gameUIView; }
  MenuController& menu() { return *controllers().canvasController->menuController; }
  BlickView& glints() { return *view().blickView; }
  BlickModel& glintModel() { return *model().blickModel; }

  EventRecorder& Recorder() {
    return *eng().world().CreateObject("Recorder")->AddComponent<EventRecorder>();
  }
  FrameHook& Hook() { return *eng().world().CreateObject("Hook")->AddComponent<FrameHook>(); }

  // A run starts from the menu's start control, in the given mode.
  void StartRun(bool levelMode = true) {
    model().LevelMode = levelMode;
    menu().StartGame();
  }
  // Puts the ball at a place, at rest, as the physics will see it at its next step.
  void PlaceBall(float x, float y) {
    ballObject().transform().SetPosition({x, y, 0});
    body().SetVelocity({0, 0});
  }
  // A press of the pointer in the next frame, in view pixels (a press arrives
  // after the frame's input reset, as a player's does).
  void Press(int x, int y = 480) {
    engine::InputScript script;
    std::string error;
    const std::string line =
        std::to_string(framesRun) + " press " + std::to_string(x) + " " + std::to_string(y) + "\n";
    ASSERT_TRUE(engine::InputScript::Parse(line, "test-input", script, error)) << error;
    eng().SetInputScript(std::move(script));
  }
  // Runs frames until pred holds; false after maxFrames.
  template <class Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Frames(1);
    }
    return pred();
  }

  game_testing::GameFixture fx;
  bool started = false;
  App* app = nullptr;
  int framesRun = 0;
};

}  // namespace ball_test
