/*
 * Runs the death of the ball from the burst to the reset of the play field. EndGame starts
 * Shatter, which throws the pieces and starts the EndGame routine; after a pause that routine
 * either sends TryContinue or calls GameOver. GameOver hides the panels and starts GameOverCor,
 * which plays the closing animation, waits, delivers the closing events and puts the pieces back.
 * The model's tryContinue decides between the two branches, and pendingState_ is set in Shatter
 * and cleared at the end of GameOverCor.
 */
#include "game/screens/BallDestroy.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/Routine.h"
#include "engine/ui/UIText.h"
#include "game/audio/Audio.h"
#include "game/ball/BallController.h"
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
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"

namespace {
using Enums::EventName;

// The pause between the burst and the try-continue offer.
constexpr double kOfferDelay = 1.0;
// The pause between the start of game over and the reset of the play field.
constexpr double kResetDelay = 0.4;
// Where the hidden shatter object waits for the next death.
constexpr engine::Vec3 kParked{0, -10, 0};
}  // namespace

// Rebuilds the lists from the object tree: direct children are groups, and their children are the
// pieces. A group without bodies still adds an empty list, so list number i belongs to child
// number i, which Shatter needs to tell the first group from the others.
void BallDestroyView::Initialize() {
  rigbodys.clear();
  for (engine::GameObject* group : gameObject()->children()) {
    std::vector<engine::Handle<engine::RigidBody2D>> bodies;
    for (engine::GameObject* piece : group->children()) {
      if (auto* body = piece->GetComponent<engine::RigidBody2D>())
        bodies.emplace_back(body);
      else
        report_.Error("BallDestroyView: piece \"" + piece->Path() +
                      "\" has no RigidBody2D; it is left out");
    }
    rigbodys.push_back(std::move(bodies));
  }
}

void BallDestroyController::Initialize() {
  ::App* app = App();
  view = app && app->appView ? app->appView->ballDestroyView : nullptr;
  model = app && app->appModel ? app->appModel->ballDestroyModel : nullptr;
  if (!view || !model) {
    report_.Error("BallDestroyController: no shatter view or model in the composites");
    return;
  }
  // Hidden until a death: Shatter shows it and GameOverCor hides it again.
  view->gameObject()->SetActive(false);
}

// Searches on each call and keeps no pointer. The result is null, after a report, when the view or
// the child is missing, so callers test it.
engine::GameObject* BallDestroyController::Particle() {
  engine::GameObject* particle =
      view ? view->gameObject()->FindChild("ParticleForBallDestroy") : nullptr;
  if (!particle)
    report_.Error(
        "BallDestroyController: no child \"ParticleForBallDestroy\" of the shatter object");
  return particle;
}

void BallDestroyController::OnInitialNotification(EventName eventName, engine::Object*,
                                                  const NotificationParams&) {
  if (eventName == EventName::EndGame) Shatter();
}

void BallDestroyController::Shatter() {
  ::App* app = App();
  if (!app || !app->started() || !view || !model) {
    report_.Error("BallDestroyController: not initialised; the death sequence cannot run");
    return;
  }
  // Set only after the checks have passed. GameOverCor is what clears it, so a sequence that
  // cannot start must not be marked as pending.
  pendingState_.value = true;
  engine::GameObject* shatter = view->gameObject();
  shatter->SetActive(true);
  engine::GameObject* startGame = app->appModel->startGame.get();
  CameraView* cam = app->appView->cameraView;
  // Copies the camera's z as well; GameOverCor sets z to 0 before it plays the animation.
  if (startGame && cam) startGame->transform().SetPosition(cam->transform().position());
  if (BallView* ball = app->appView->ballView)
    shatter->transform().SetPosition(ball->transform().position());

  // The first group bursts to the right, every later one to the left; within a
  // group the pieces alternate up and down, and so does their gravity.
  for (std::size_t i = 0; i < view->rigbodys.size(); ++i) {
    const float a = i == 0 ? 0.5f : -0.5f;
    std::int32_t b = 200;
    float c = 0.5f;
    float d = 1.0f;
    // In the first group the pushes run (100, 200), (-100, -100), (100, 0), (-100, 100), with
    // gravity scales 0.5, -0.5, 0.5, -0.5. Later groups have the same y values and the opposite x.
    for (auto& handle : view->rigbodys[i]) {
      if (engine::RigidBody2D* body = handle.get()) {
        // Clears motion left from before, which would otherwise add to the push.
        body->SetVelocity({0, 0});
        body->AddForce({a * static_cast<float>(b), d * static_cast<float>(b)},
                       engine::ForceMode::Force);
        body->SetGravityScale(c);
      }
      // Stepped for a piece whose body is gone too, so the pieces after it keep their own
      // directions.
      b = -b;
      c = -c;
      d -= 0.5f;
    }
  }
  StartRoutine(EndGame());
}

engine::Routine BallDestroyController::EndGame() {
  co_await engine::WaitSeconds(kOfferDelay);
  if (!model) co_return;
  // Handling TryContinue clears the flag, so another death before the next StartGame goes straight
  // to GameOver. After an offer this routine ends without calling GameOver itself.
  if (model->tryContinue) {
    if (::App* app = App()) app->Notify(EventName::TryContinue, this, {});
  } else {
    GameOver();
  }
}

void BallDestroyController::OnNotification(EventName eventName, engine::Object*,
                                           const NotificationParams&) {
  if (!model) return;
  switch (eventName) {
    case EventName::StartGame:
      model->tryContinue = true;
      break;
    case EventName::TryContinue:
      model->tryContinue = false;
      // Off from the offer on; GameOverCor switches it on again.
      if (engine::GameObject* particle = Particle()) particle->SetActive(false);
      break;
    default:
      break;
  }
}

// Hides both panels before the closing routine starts. A missing panel is reported but does not
// hold up game over; an app that has not started does.
void BallDestroyController::GameOver() {
  ::App* app = App();
  if (!app || !app->started()) return;
  CanvasView* canvas = app->appView->canvasView;
  GameUIView* hud = canvas ? canvas->gameUIView : nullptr;
  SkipView* skip = canvas ? canvas->skipView : nullptr;
  if (engine::GameObject* offer = hud ? hud->tryContinue.get() : nullptr)
    offer->SetActive(false);
  else
    report_.Error("BallDestroyController: no try-continue panel on the HUD");
  if (engine::GameObject* panel = skip ? skip->skip.get() : nullptr)
    panel->SetActive(false);
  else
    report_.Error("BallDestroyController: no skip panel");
  StartRoutine(GameOverCor());
}

engine::Routine BallDestroyController::GameOverCor() {
  ::App* app = App();
  if (!app || !view) co_return;
  if (engine::GameObject* particle = Particle()) particle->SetActive(true);
  engine::GameObject* startGame = app->appModel->startGame.get();
  // A missing object or animator costs only the animation: the wait and the reset below still run.
  if (startGame) {
    engine::Vec3 p = startGame->transform().position();
    p.z = 0;
    startGame->transform().SetPosition(p);
    if (auto* anim = startGame->GetComponent<engine::Animator>())
      anim->Play("EndGame", 0, 0);
    else
      report_.Error("BallDestroyController: no animator on \"StartGame\"");
  } else {
    report_.Error("BallDestroyController: no object \"StartGame\"");
  }

  co_await engine::WaitSeconds(kResetDelay);

  // Asked for again, and view tested again, because frames pass during the wait and what was found
  // before it may be gone.
  app = App();
  if (!app || !view) co_return;
  ApplicationController* ctl = app->appController;
  CanvasController* canvas = ctl->canvasController;
  // These go to chosen controllers one at a time, so the order of the lines is the order of the
  // calls. The audio controller gets GoMenu where the others get EndGame.
  Deliver(this, canvas ? canvas->menuController : nullptr, 2, EventName::EndGame);
  Deliver(this, ctl->levelController, 2, EventName::EndGame);
  Deliver(this, ctl->cameraController, 2, EventName::EndGame);
  Deliver(this, ctl->levelConverter, 2, EventName::EndGame);
  Deliver(this, canvas ? canvas->gameUIController : nullptr, 2, EventName::EndGame);
  // On EndGame the save controller stores a new best and then zeroes the score, so a receiver that
  // needs the score of the run has to come before this line.
  Deliver(this, ctl->saveController, 2, EventName::EndGame);
  Deliver(this, ctl, 2, EventName::EndGame);
  Deliver(this, ctl->audioController, 2, EventName::GoMenu);

  engine::GameObject* shatter = view->gameObject();
  shatter->transform().SetPosition(kParked);
  shatter->SetActive(false);
  // Undoes the burst: each piece goes back to the origin of its group, without gravity or speed,
  // so that the next Shatter throws it from the same place.
  for (auto& group : view->rigbodys) {
    for (auto& handle : group) {
      engine::RigidBody2D* body = handle.get();
      if (!body) continue;
      body->transform().SetLocalPosition({0, 0, 0});
      body->SetGravityScale(0);
      body->SetVelocity({0, 0});
    }
  }
  if (ctl->ballController) ctl->ballController->StartOver();
  GameUIView* hud = app->appView->canvasView ? app->appView->canvasView->gameUIView : nullptr;
  engine::UIText* label = hud ? hud->levelText.get() : nullptr;
  // Read after the converter has had its EndGame, so the label shows the number that holds for the
  // next run.
  if (label && ctl->levelConverter)
    label->text = "L E V E L  " + std::to_string(ctl->levelConverter->levelNumber);
  else
    report_.Error(
        "BallDestroyController: no HUD level label or level converter; the label is not set");
  // Cleared last, so pending() stays true through the wait and the whole reset.
  pendingState_.value = false;
}
