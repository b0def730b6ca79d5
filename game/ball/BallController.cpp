/*
 * Runs the ball from the first tap to death or level completion. OnUpdate works in a fixed order:
 * shape, score, tap, fall check, completion, finishing flight. What it detects goes out as events,
 * and several of these come back to OnNotification here, which changes the flags in BallModel that
 * steer the next steps. A death switches the ball off until GoMenu leads to StartOver, which puts
 * it back at the origin without gravity to wait for a tap.
 */
#include "game/ball/BallController.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UIText.h"
#include "game/analytics/Analytics.h"
#include "game/audio/Audio.h"
#include "game/ball/BallModel.h"
#include "game/ball/BallView.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelConverter.h"
#include "game/persistence/Save.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"

namespace {
using Enums::EventName;

// Height of a level: rising above it in Level mode completes the level.
constexpr float kLevelTop = 50;
// Where the finishing flight ends and the ball is frozen.
constexpr float kFlightTop = 65;
// Growth of the flight's upward force per second.
constexpr float kFlightPowerGrowth = 15;
// The flight's force after its first push.
constexpr float kFlightPower = 40;
}  // namespace

void BallController::Initialize() {
  ::App* app = App();
  if (!app || !app->appModel || !app->appView || !app->appView->ballView) {
    // Leaving here keeps the ball handle and both pointers empty, so Ready refuses all later work.
    report_.Error("BallController: no ball view or ball model in the composites");
    return;
  }
  ballView = app->appView->ballView;
  // Not checked here and possibly null; Ready tests it before each use in the event and frame
  // handlers.
  ballModel = app->appModel->ballModel;
  ball = ballView->gameObject();
}

// True also means that the app's model, view and controller composites exist, because App marks
// itself started only after finding all three. Callers rely on this and use them without a null
// check.
bool BallController::Ready() {
  ::App* app = App();
  if (!app || !app->started()) return false;  // the root has reported why
  if (!ballModel || !ballView || !ball) {
    report_.Error("BallController: not initialised (no ball); the ball step is skipped");
    return false;
  }
  return true;
}

engine::TrailRenderer* BallController::Trail() {
  // The ball may be inactive (after a death), so look through inactive objects too.
  engine::TrailRenderer* trail = ball ? ball->GetComponentInTree<engine::TrailRenderer>() : nullptr;
  if (!trail) report_.Error("BallController: no trail renderer on the ball object or below it");
  return trail;
}

void BallController::OnNotification(EventName eventName, engine::Object*,
                                    const NotificationParams&) {
  if (!Ready()) return;
  ApplicationController* ctl = App()->appController;
  switch (eventName) {
    case EventName::TapLeft:
      // Set before the call, since SetTapMove takes its direction from this field.
      ballModel->move = Enums::BallMove::Left;
      SetTapMove();
      break;
    case EventName::TapRight:
      ballModel->move = Enums::BallMove::Right;
      SetTapMove();
      break;
    case EventName::EndGame:
      // From now on OnUpdate stops after the squash step, until StartOver clears the flag.
      ballModel->endGame = true;
      Deliver(this, ctl->ballDestroyController, 1, EventName::EndGame);
      Deliver(this, ctl->audioController, 2, EventName::EndGame);
      ball->SetActive(false);
      break;
    case EventName::LevelComplete: {
      // The first push uses the force the previous flight ended with.
      if (engine::RigidBody2D* body = ballView->rigbody.get())
        body->AddForce({0, ballModel->power}, engine::ForceMode::Force);
      else
        report_.Error("BallController: the ball view has no rigid body");
      if (engine::Animator* anim = ballView->levelEndAnimator.get())
        anim->Play("LevelEnd", 0, 0);
      else
        report_.Error(
            "BallController: no animator on \"LevelEnd\"; the level-end effect is skipped");
      // Starts the flight in OnUpdate and turns off death by falling or contact. Clearing the
      // second flag lets the stop at the top run again for this completion.
      ballModel->levelCompleteFly = true;
      ballModel->levelComplActive = false;
      // Must follow the push above, which needs the old value: 35 after start-up, or 70 if the
      // last flight took two seconds (40 + 15 * 2).
      ballModel->power = kFlightPower;
      // This controller reacts before the save controller advances the record,
      // so this is the level just completed.
      if (AnalyticsController::Instance) {
        SaveModel* save = App()->appModel->saveModel;
        AnalyticsController::Instance->LogEvent(
            "lvl_complete",
            AnalyticsParams{{"level", save ? save->saveObject.level : std::int32_t{0}}});
      }
      break;
    }
    case EventName::GoMenu: {
      CanvasController* canvas = ctl->canvasController;
      Deliver(this, canvas ? canvas->menuController : nullptr, 2, EventName::EndGame);
      Deliver(this, ctl->levelController, 2, EventName::EndGame);
      // The camera controller answers EndGame by returning to the start. If the camera stayed
      // high, the ball put back at 0 would lie below the view's lower edge and die again in the
      // next frame.
      Deliver(this, ctl->cameraController, 2, EventName::EndGame);
      Deliver(this, canvas ? canvas->levelCompleteController : nullptr, 2, EventName::GoMenu);
      Deliver(this, ctl->levelConverter, 2, EventName::EndGame);
      StartOver();
      break;
    }
    default:
      break;
  }
}

void BallController::SetTapMove() {
  engine::RigidBody2D* body = ballView ? ballView->rigbody.get() : nullptr;
  if (!body || !ballModel) {
    report_.Error("BallController: the ball view has no rigid body; the tap is ignored");
    return;
  }
  // Gravity comes on with the tap, because StartOver leaves it at 0 to hold the ball in place.
  body->SetGravityScale(0.7f);
  // The old speed is dropped so that the impulse alone decides the new one. With forceTap 8 a left
  // tap gives (-2.4, 5.6), however fast the ball was falling.
  body->SetVelocity({0, 0});
  const engine::Vec2 direction = ballModel->move == Enums::BallMove::Left
                                     ? engine::Vec2{-0.3f, 0.7f}
                                     : engine::Vec2{0.3f, 0.7f};
  // Scaled by the mass, so every tap leaves the ball at direction * forceTap.
  body->AddForce(direction * static_cast<float>(ballModel->forceTap) * body->mass(),
                 engine::ForceMode::Impulse);
}

void BallController::StartOver() {
  if (!Ready()) return;
  engine::GameObject* startGame = App()->appModel->startGame.get();
  if (startGame) {
    startGame->transform().SetPosition({0, 0, 0});
    if (auto* anim = startGame->GetComponent<engine::Animator>())
      anim->Play("StartGame", 0, 0);
    else
      report_.Error("BallController: no animator on \"StartGame\"");
  } else {
    report_.Error("BallController: no object \"StartGame\"");
  }
  ballModel->endGame = false;
  ballModel->levelCompleteFly = false;
  // The body may still carry the speeds of the last run, which would make the waiting ball drift
  // or spin.
  if (engine::RigidBody2D* body = ballView->rigbody.get()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  // Undoes the very long trail that the end of a finishing flight sets.
  if (engine::TrailRenderer* trail = Trail()) trail->SetTime(0.2f);
  if (engine::RigidBody2D* body = ballView->rigbody.get()) body->SetGravityScale(0);
  // Moved before it is switched on, so the ball does not reappear at the spot where it died.
  ballView->transform().SetPosition({0, 0, 0});
  ball->SetActive(true);
}

void BallController::ReadNextTap() {
  const engine::Input& input = engine::Engine::Get().input();
  if (!input.GetPointerDown()) return;
  const float x = input.pointerPosition().x;
  // Whole-number division: on a screen 1081 wide the half is 540, and a press at exactly 540
  // counts as right.
  const int half = input.screenWidth() / 2;
  // The broadcast reaches this controller too, so the impulse has been applied by the time the
  // call returns. Needs a started app, which OnUpdate has checked through Ready.
  App()->Notify(x < static_cast<float>(half) ? EventName::TapLeft : EventName::TapRight, this, {});
}

void BallController::OnUpdate() {
  if (!Ready()) return;
  ::App* app = App();
  ApplicationModel* appModel = app->appModel;
  const float dt = engine::Engine::Get().time().deltaTime;
  engine::Transform& t = ball->transform();
  // Read once: the score, fall and completion checks below use this height even if a handler moves
  // the ball in between.
  const engine::Vec3 pos = t.position();
  const float y = pos.y;

  // Squash and stretch: taller while rising, flatter while falling or resting.
  engine::Vec3 s = t.localScale();
  // Once it passes 1.05 while rising it alternates around that value.
  if (prevPos.y < y && s.y < 1.05f) {
    // The scale changes by 0.2 a second, so going from 0.95 to 1.05 takes half a second.
    s.y += dt / 5;
    t.SetLocalScale(s);
  } else if (s.y > 0.95f) {
    s.y -= dt / 5;
    t.SetLocalScale(s);
  }
  // Stored before the early return below, so the rising test compares neighbouring frames even
  // after a death.
  prevPos = pos;

  // Also keeps presses made after a death from being read as taps on the ball.
  if (ballModel->endGame) return;

  // Infinity score: the highest whole height of the run.
  if (!appModel->LevelMode && y > 0) {
    // The height as a whole score, stopping where the record's numbers stop.
    const std::int32_t h = y >= static_cast<float>(SaveModel::kMaxValue)
                               ? SaveModel::kMaxValue
                               : static_cast<std::int32_t>(y);
    if (h > appModel->score) {
      appModel->score = h;
      GameUIView* hud = app->appView->canvasView ? app->appView->canvasView->gameUIView : nullptr;
      if (engine::UIText* label = hud ? hud->score.get() : nullptr)
        label->text = std::to_string(appModel->score);
      else
        report_.Error("BallController: no HUD score text");
      // Inside the test for a new highest score, so hovering around 40 or falling back to it does
      // not load the same chunk again.
      if (appModel->score % 40 == 0) {
        if (LevelConverter* converter = app->appController->levelConverter)
          converter->LoadInfinityLevel();
        else
          report_.Error(
              "BallController: no level converter; the next Infinity chunk is not loaded");
      }
      const std::int32_t best = appModel->saveModel ? appModel->saveModel->saveObject.bestScore : 0;
      // A best of 0 means there is no record to beat, so nothing is announced. With a best of 57
      // the event goes out at 58, and not again as the score climbs on.
      if (best != 0 && appModel->score == best + 1)
        app->Notify(Enums::EventName::NewBestScore, this, {});
    }
  }

  ReadNextTap();

  // A fall below the lower edge of the current view kills the ball, except in
  // the authoring preview and during the finishing flight (the level is done).
  if (CameraView* cam = app->appView->cameraView) {
    // The screen's y was measured at start-up and serves as half the view's height: with the
    // camera at 12 and a value of 5, the ball dies below 7.
    const float bound = cam->transform().position().y - app->screen.y;
    LevelConverter* converter = app->appController->levelConverter;
    const bool preview = converter && converter->showLevel;
    if (y < bound && !preview && !ballModel->levelCompleteFly)
      Deliver(this, this, 2, EventName::EndGame);
  } else {
    report_.Error("BallController: no camera view; the fall check is skipped");
  }

  if (y > kLevelTop && !ballModel->levelCompleteFly && appModel->LevelMode) {
    // OnNotification sets the flight flag during this call, so the test above fails from the next
    // frame on and the flight step below already runs in this one.
    app->Notify(EventName::LevelComplete, this, {});
    Deliver(this, app->appController->levelCompleteController, 2, EventName::LevelComplete);
  }

  if (ballModel->levelCompleteFly) {
    const float flightY = ballView->transform().position().y;
    engine::RigidBody2D* body = ballView->rigbody.get();
    if (flightY < kFlightTop) {
      if (body) body->AddForce({0, ballModel->power}, engine::ForceMode::Force);
      // At 60 frames a second this adds about 0.25 a frame, so the ball is pushed harder the
      // longer it flies.
      ballModel->power += dt * kFlightPowerGrowth;
    } else if (!ballModel->levelComplActive) {
      if (body) {
        body->SetVelocity({0, 0});
        // The last tap turned gravity on; left on, it would pull the ball down from the top again.
        body->SetGravityScale(0);
        body->SetAngularVelocity(0);
      }
      if (engine::TrailRenderer* trail = Trail()) trail->SetTime(100);
      CanvasView* canvas = app->appView->canvasView;
      LevelCompleteView* screen = canvas ? canvas->levelCompleteView : nullptr;
      if (engine::GameObject* next = screen ? screen->next.get() : nullptr)
        next->SetActive(true);
      else
        report_.Error("BallController: no \"Next\" control on the level-complete screen");
      // Set even when the control is missing, so the stop is done once per completion.
      ballModel->levelComplActive = true;
    }
  }
}
