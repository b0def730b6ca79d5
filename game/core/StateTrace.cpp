/*
 * Builds a JSON picture of the game state and writes it to the trace at the end of selected
 * frames. OnFrameEnd decides whether the frame is wanted and calls Snapshot, which reads through
 * App::Instance into the three composites. Fields keep the order in which they are assigned, since
 * the object is an ordered_json.
 */
#include "game/core/StateTrace.h"

#include "engine/Engine.h"
#include "engine/platform/Trace.h"
#include "game/audio/Audio.h"
#include "game/ball/BallView.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/LevelModel.h"
#include "game/persistence/Save.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"

namespace {
nlohmann::ordered_json Num(float v) {
  return engine::Trace::Number(v);
}
// An object that is active itself but sits under an inactive parent counts as not shown, and so
// does a null one.
bool Shown(const engine::GameObject* o) {
  return o && o->activeInHierarchy();
}
}  // namespace

nlohmann::ordered_json StateTrace::Snapshot() {
  nlohmann::ordered_json s = nlohmann::ordered_json::object();
  App* app = App::Instance;
  // Until start-up has finished the composites and their child pointers may be null, so the result
  // is the single field started = false.
  if (!app || !app->started()) {
    s["started"] = false;
    return s;
  }
  ApplicationModel* m = app->appModel;
  ApplicationView* v = app->appView;
  ApplicationController* c = app->appController;
  const engine::Vec3 ball = v->ballView->transform().position();
  s["ball"] = {Num(ball.x), Num(ball.y)};
  s["camera"] = Num(v->cameraView->transform().position().y);
  s["score"] = m->score;
  s["bestScore"] = m->saveModel->saveObject.bestScore;
  s["level"] = m->saveModel->saveObject.level;
  s["levelNumber"] = c->levelConverter->levelNumber;
  s["levelMode"] = m->LevelMode;
  s["volume"] = m->volume;
  s["mute"] = m->audioModel->mute;
  s["lets"] = m->levelModel->lets.size();
  s["pending"] = m->levelModel->levelLetsData.size();
  s["movementPending"] = m->levelModel->movementLets.size();
  CheckPointView* cp = v->checkPointView;
  // A missing marker gives JSON null, so the key is present either way.
  s["checkpoint"] = cp->point ? Num(cp->point->transform().position().y) : nlohmann::ordered_json();
  s["bestScoreMarker"] =
      cp->bestScore ? Num(cp->bestScore->transform().position().y) : nlohmann::ordered_json();
  CanvasView* cv = v->canvasView;
  nlohmann::ordered_json screens = nlohmann::ordered_json::object();
  screens["menu"] = Shown(cv->menuView ? cv->menuView->gameObject() : nullptr);
  screens["hud"] = Shown(cv->gameUIView ? cv->gameUIView->gameObject() : nullptr);
  screens["levelComplete"] =
      Shown(cv->levelCompleteView ? cv->levelCompleteView->gameObject() : nullptr);
  screens["tryContinue"] = Shown(cv->gameUIView ? cv->gameUIView->tryContinue.get() : nullptr);
  screens["next"] = Shown(cv->levelCompleteView ? cv->levelCompleteView->next.get() : nullptr);
  s["screens"] = screens;
  return s;
}

void StateTrace::OnFrameEnd(engine::Engine& engine) {
  if (!engine.trace().enabled()) return;
  const std::uint64_t frame = engine.time().frameCount;
  // With frames set to 100, the frame numbered 99 is the last; with no limit set, only the chosen
  // frames are written.
  const bool last = engine.config().frames && frame + 1 == *engine.config().frames;
  if (!last && !frames_.count(frame)) return;
  engine.TraceEvent("state", Snapshot());
}
