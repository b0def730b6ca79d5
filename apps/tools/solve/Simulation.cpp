/*
 * Runs the game headless inside this process and reports what it shows. The constructor does all
 * the setup and leaves a failure only in error_, so a caller has to check ok() before stepping.
 * Frame queues the input events and then advances the engine once. Look changes nothing itself: it
 * reaches the models and views through the global App::Instance rather than through engine_, and
 * copies what it finds into a Probe.
 */
#include "apps/tools/solve/Simulation.h"

#include "apps/tapclimb/Application.h"
#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ball/BallModel.h"
#include "game/ball/BallView.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/persistence/Save.h"
#include "game/screens/Canvas.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"

namespace solve {

namespace {
// A null object counts as not shown, so callers can pass optional parts straight in.
bool Shown(const engine::GameObject* o) {
  return o && o->activeInHierarchy();
}
}  // namespace

engine::InputEvent Tap(bool left) {
  engine::InputEvent ev;
  ev.kind = left ? engine::InputEvent::Kind::TapLeft : engine::InputEvent::Kind::TapRight;
  return ev;
}

engine::InputEvent Click(const std::string& name) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Click;
  ev.name = name;
  return ev;
}

Simulation::Simulation(const SimulationSetup& setup) {
  tapclimb::Options options;
  options.headless = true;
  options.dt = setup.dt;
  options.seed = setup.seed;
  options.content = setup.content.string();
  options.scene = setup.scene;
  options.width = setup.width;
  options.height = setup.height;
  engine::EngineConfig config;
  // A refused configuration leaves engine_ null, which Frame and Look both test for.
  if (!tapclimb::MakeEngineConfig(options, config, error_)) return;
  config.dataDir.clear();  // in memory: see the class comment
  config.quietLog = true;
  if (setup.inlineWorkers) config.settings["workers"] = "inline";
  engine_ = std::make_unique<engine::Engine>(config);
  tapclimb::InstallApplication(*engine_, options);
  // Stored before the scene loads, so that a read of the preference during loading already finds
  // it.
  if (!setup.saveRecord.empty()) engine_->prefs().SetString(SaveController::kKey, setup.saveRecord);
  if (!engine_->scenes().LoadScene(tapclimb::FirstScene(options), error_)) {
    // ok() only tests whether error_ is empty, so a failed load without a message would otherwise
    // pass for success.
    if (error_.empty()) error_ = "cannot load the scene \"" + setup.scene + "\"";
  }
}

// Defined here because the header only declares engine::Engine, and unique_ptr needs the complete
// type to delete it.
Simulation::~Simulation() = default;

bool Simulation::Frame(const std::vector<engine::InputEvent>& events) {
  if (!engine_) return false;
  for (const auto& ev : events) engine_->QueueInputEvent(ev);
  ++next_;
  return engine_->RunFrame();
}

Probe Simulation::Look(const std::string& control) const {
  Probe p;
  App* app = App::Instance;
  // Until start-up is done the caller gets the defaults, levelMode = true among them.
  if (!engine_ || !app || !app->started()) return p;
  p.started = true;
  ApplicationModel* m = app->appModel;
  ApplicationView* v = app->appView;
  if (!m || !v) return p;
  CanvasView* cv = v->canvasView;
  p.menu = cv && cv->menuView && Shown(cv->menuView->gameObject());
  if (m->ballModel) {
    p.dead = m->ballModel->endGame;
    p.complete = m->ballModel->levelCompleteFly;
  }
  p.next = cv && cv->levelCompleteView && Shown(cv->levelCompleteView->next.get());
  if (v->ballView) {
    const engine::Vec3 ball = v->ballView->transform().position();
    p.ballX = ball.x;
    p.ballY = ball.y;
    // Built from menu and dead, so both must be filled in before this.
    p.playing = !p.menu && !p.dead && Shown(v->ballView->gameObject());
  }
  if (v->cameraView) p.cameraY = v->cameraView->transform().position().y;
  p.score = m->score;
  p.levelMode = m->LevelMode;
  if (m->saveModel) {
    p.level = m->saveModel->saveObject.level;
    p.best = m->saveModel->saveObject.bestScore;
  }
  if (!control.empty()) {
    engine::GameObject* o = engine_->world().Find(control);
    p.clickable = Shown(o);
  }
  return p;
}

}  // namespace solve
