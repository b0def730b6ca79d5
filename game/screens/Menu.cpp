/*
 * Runs the main menu and the ball's swing behind it. Initialize collects the model, view and ball;
 * OnUpdate then moves the ball along an arc, while the buttons reach the other methods as named
 * operations. StartGame and EndGame notifications hide and show the menu's three objects. A mode
 * switch has two stages: ChangeMode flips the shared LevelMode flag and starts an animation, and
 * Change later announces the mode that the flag then holds.
 */
#include "game/screens/Menu.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/audio/Audio.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/levels/LevelController.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"

namespace {

void SetActive(engine::Component* c, bool active) {
  if (c && c->gameObject()) c->gameObject()->SetActive(active);
}

engine::UIImage* ImageOf(engine::GameObject* obj) {
  return obj ? obj->GetComponent<engine::UIImage>() : nullptr;
}

}  // namespace

// --- MenuView ---------------------------------------------------------------------

void MenuView::Initialize() {
  engine::GameObject* obj = gameObject();
  animator = obj->GetComponent<engine::Animator>();
  if (!animator) engine::Log::Error("MenuView: no Animator on \"" + obj->Path() + "\"");
  volumeBut = obj->FindChild("Volume");
  if (!volumeBut) engine::Log::Error("MenuView: no child \"Volume\" of \"" + obj->Path() + "\"");
}

// --- MenuController -----------------------------------------------------------------

void MenuController::Initialize() {
  ::App* app = App();
  model = app && app->appModel && app->appModel->canvasModel ? app->appModel->canvasModel->menuModel
                                                             : nullptr;
  view = app && app->appView && app->appView->canvasView ? app->appView->canvasView->menuView
                                                         : nullptr;
  ball = app && app->appView && app->appView->ballView ? app->appView->ballView->gameObject()
                                                       : nullptr;
  // The application passes the build's rating address on (the scene's, if any, gives way).
  const std::string fromBuild = engine::Engine::Get().config().Setting("rate-url");
  if (!fromBuild.empty()) rateUrl = fromBuild;
  if (!model || !view || !ball) {
    engine::Log::Error("MenuController: the menu's model, view or the ball is missing");
    return;
  }
  // Only the starting position is skipped in this case. Model, view and ball are already set, so
  // the swing and the buttons still work.
  if (!view->circleRight) {
    engine::Log::Error(
        "MenuController: MenuView.circleRight is not set; the ball stays where it is");
    return;
  }
  ball->transform().SetPosition(view->circleRight->transform().position());
}

void MenuController::ListOperations(engine::OperationList& ops) {
  // These names are how the methods are called from outside, so a changed string breaks its caller
  // without a compile error.
  ops.Add("StartGame", [this] { StartGame(); });
  ops.Add("ChangeMode", [this] { ChangeMode(); });
  ops.Add("Change", [this] { Change(); });
  ops.Add("VolumeTrigger", [this] { VolumeTrigger(); });
  ops.Add("RateApp", [this] { RateApp(); });
}

void MenuController::OnNotification(Enums::EventName eventName, engine::Object*,
                                    const NotificationParams&) {
  ::App* app = App();
  if (!app || !app->appController || !app->appController->canvasController) return;
  CanvasController* screens = app->appController->canvasController;
  switch (eventName) {
    case Enums::EventName::StartGame:
      // With the menu's objects off, the swing no longer holds the ball in place and the climb can
      // move it.
      SetActive(this, false);
      SetActive(model, false);
      SetActive(view, false);
      // The HUD and the streamer also get it directly: they may not have been reached by the
      // broadcast.
      Deliver(this, screens->gameUIController, 2, Enums::EventName::StartGame);
      Deliver(this, app->appController->levelController, 2, Enums::EventName::StartGame);
      break;
    case Enums::EventName::EndGame:
      Deliver(this, screens->gameUIController, 2, Enums::EventName::GoMenu);
      SetActive(this, true);
      SetActive(model, true);
      SetActive(view, true);
      // The next swing step moves the ball from where the climb ended to the menu's arc; clearing
      // removes what the climb has drawn.
      ClearTrail();
      break;
    default:
      break;
  }
}

void MenuController::StartGame() {
  // Nothing is hidden here; the menu closes when the notification reaches OnNotification.
  if (::App* app = App()) app->Notify(Enums::EventName::StartGame, this, {});
}

void MenuController::ChangeMode() {
  ::App* app = App();
  if (!app || !app->appModel) return;
  SwitchMode(!app->appModel->LevelMode);
}

// Expects the application and its model to exist, which ChangeMode has checked. The view, audio
// and start object may be missing, and each step that needs one is then skipped.
void MenuController::SwitchMode(bool toLevel) {
  ::App* app = App();
  ApplicationModel* appModel = app->appModel;
  // The flag has to change before the animation runs, because Change reads it to choose which
  // event to send.
  appModel->LevelMode = toLevel;
  engine::GameObject* startGame = appModel->startGame.get();
  if (auto* animator = startGame ? startGame->GetComponent<engine::Animator>() : nullptr)
    animator->Play("Change", 0, 0);
  else
    engine::Log::Error(
        "MenuController: no object \"StartGame\" with an animator; the mode change is not "
        "announced");
  if (app->appView && app->appView->audioView && appModel->audioModel)
    app->appView->audioView->SetAddition(appModel->audioModel->Clip(Enums::Audio::Play));
  // The button shows the mode a tap would switch to, and its caption says it.
  if (engine::UIImage* image = view ? ImageOf(view->changeMode.get()) : nullptr)
    image->SetSprite(toLevel ? view->infinity.shared() : view->level.shared());
  // A scene without a Caption child, or with one that has no text, keeps its button without words.
  if (engine::GameObject* button = view ? view->changeMode.get() : nullptr)
    if (engine::GameObject* caption = button->FindChild("Caption"))
      if (auto* text = caption->GetComponent<engine::UIText>())
        text->text = toLevel ? view->infinityCaption : view->levelCaption;
}

void MenuController::Change() {
  ::App* app = App();
  if (!app || !app->appModel) return;
  // The flag is read, not flipped, so a repeated call announces the same mode again and does not
  // undo the switch.
  app->Notify(
      app->appModel->LevelMode ? Enums::EventName::SetLevelMode : Enums::EventName::SetInfinityMode,
      this, {});
}

void MenuController::VolumeTrigger() {
  ::App* app = App();
  if (!app || !app->appModel || !app->appView) return;
  ApplicationModel* appModel = app->appModel;
  appModel->volume = !appModel->volume;
  AudioView* player = app->appView->audioView;
  // The player's object follows the setting, and the mute flag below is its inverse. Both are
  // updated before Play, so switching sound on makes the player active first.
  if (player) player->gameObject()->SetActive(appModel->volume);
  if (engine::UIImage* image = view && model ? ImageOf(view->volumeBut.get()) : nullptr)
    image->SetSprite(appModel->volume ? model->volumeOn.shared() : model->volumeOff.shared());
  if (appModel->audioModel) appModel->audioModel->mute = !appModel->volume;
  if (player && player->audioGO) player->audioGO->Play();
}

void MenuController::RateApp() {
  // Without an address the control does nothing.
  if (rateUrl.empty()) return;
  engine::Engine::Get().OpenUrl(rateUrl);
}

void MenuController::ClearTrail() {
  engine::GameObject* b = ball.get();
  if (auto* trail = b ? b->GetComponentInChildren<engine::TrailRenderer>() : nullptr)
    trail->Clear();
}

void MenuController::OnUpdate() {
  engine::GameObject* b = ball.get();
  if (!model || !view || !b) return;
  // Cleared every frame so that the swing itself leaves no trail behind the ball.
  ClearTrail();
  // The arc is centred on (0, -3): angle 0 puts the ball at (0.25, -3), a quarter turn at (0,
  // -2.5), and 3.1 close to (-0.25, -2.98).
  b->transform().SetPosition(
      {0.25f * std::cos(model->angle), 0.5f * std::sin(model->angle) - 3.0f, 0.0f});
  // A menu press is also a tap: without this the ball would gather downward speed
  // for as long as the menu is shown.
  if (auto* body = b->GetComponent<engine::RigidBody2D>()) body->SetVelocity({0, 0});
  // The angle changes by 1.5 per second, with coef as its direction, so one sweep from 0 to 3.1
  // takes about 2.1 seconds at any frame rate.
  model->angle += engine::Engine::Get().time().deltaTime * static_cast<float>(model->coef) * 1.5f;
  // The direction is set outright, not negated. If a long frame ends at -0.03 and the next adds
  // only 0.02, the angle is still below zero; negating would then send it further away, while
  // setting 1 keeps it returning. The upper limit works the same way.
  if (model->angle <= 0) {
    model->coef = 1;
    if (view->animator) view->animator->Play("TapLeft");
  }
  if (model->angle >= 3.1f) {
    model->coef = -1;
    if (view->animator) view->animator->Play("TapRight");
  }
}

// --- StartGame --------------------------------------------------------------------------

void StartGame::Change() {
  ::App* app = App();
  MenuController* menu = app && app->appController && app->appController->canvasController
                             ? app->appController->canvasController->menuController
                             : nullptr;
  if (!menu) {
    engine::Log::Error("StartGame: no menu controller; the mode change is not announced");
    return;
  }
  // Goes through the menu controller so that the choice of event is made in one place.
  menu->Change();
}
