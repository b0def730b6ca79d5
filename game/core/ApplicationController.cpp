/*
 * Brings up the twelve child controllers once, then reacts to mode events and moves the
 * electricity sphere as the ball climbs. Initialize fills the child pointers and records whether
 * all were found; the notification handler and the per-frame step then work through the root's
 * view composite, which holds the two effect objects. The sphere's position has two writers here:
 * a fresh placement on EndGame and a step upward in OnUpdate.
 */
#include "game/core/ApplicationController.h"

#include "engine/anim/Animator.h"
#include "game/ads/AdsPlugin.h"
#include "game/audio/Audio.h"
#include "game/ball/BallController.h"
#include "game/ball/BallView.h"
#include "game/ball/Blick.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/Pool.h"
#include "game/persistence/Save.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"
#include "game/screens/LevelComplete.h"

void ApplicationController::Initialize() {
  // Each child is initialised as soon as it is found, so the order of the chain is the start-up
  // order, with SaveController first. The first missing child ends the chain: those after it keep
  // null pointers and are not initialised.
  complete_ = FindAndInitialize(*this, saveController, "SaveController") &&
              FindAndInitialize(*this, ballDestroyController, "BallDestroyController") &&
              FindAndInitialize(*this, ballController, "BallController") &&
              FindAndInitialize(*this, canvasController, "CanvasController") &&
              FindAndInitialize(*this, cameraController, "CameraController") &&
              FindAndInitialize(*this, levelController, "LevelController") &&
              FindAndInitialize(*this, poolController, "PoolController") &&
              FindAndInitialize(*this, levelConverter, "LevelConverter") &&
              FindAndInitialize(*this, audioController, "AudioController") &&
              FindAndInitialize(*this, checkPointController, "CheckPointController") &&
              FindAndInitialize(*this, blickController, "BlickController") &&
              FindAndInitialize(*this, levelCompleteController, "LevelCompleteController");
  if (!complete_) return;
  engine::Engine::Get().time().targetFrameRate = 1000;
  engine::GameObject* startGame = App()->appModel->startGame.get();
  auto* animator = startGame ? startGame->GetComponent<engine::Animator>() : nullptr;
  // A missing start object or animator is logged but leaves complete() true, since the flag was
  // settled above.
  if (!animator) {
    engine::Log::Error("ApplicationController: no object \"StartGame\" with an animator");
    return;
  }
  animator->Play("StartGame", 0, 0);
}

void ApplicationController::PlaceElectricity(std::int32_t minY, std::int32_t maxYExclusive) {
  ApplicationView* view = App()->appView;
  engine::Random& r = engine::Engine::Get().random();
  const float x = r.Range(0, 2) == 0 ? 4.0f : -4.0f;
  // Whole heights only: the EndGame call with 5 and 20 yields 5 to 19.
  const float y = static_cast<float>(r.Range(minY, maxYExclusive));
  view->electricity->transform().SetPosition({x, y, 0});
}

void ApplicationController::OnNotification(Enums::EventName eventName, engine::Object*,
                                           const NotificationParams&) {
  ApplicationView* view = App()->appView;
  switch (eventName) {
    case Enums::EventName::EndGame:
      PlaceElectricity(5, 20);
      break;
    case Enums::EventName::SetLevelMode:
      view->LevelEnd->SetActive(true);
      view->electricity->SetActive(false);
      break;
    case Enums::EventName::SetInfinityMode:
      view->LevelEnd->SetActive(false);
      view->electricity->SetActive(true);
      if (AdsPlugin::AdsPlugin::Instance) AdsPlugin::AdsPlugin::Instance->ShowInterstitialAd();
      break;
    default:
      break;
  }
}

void ApplicationController::OnUpdate() {
  ::App* app = App();
  if (!app || !app->started()) return;
  engine::GameObject* sphere = app->appView->electricity.get();
  if (!sphere) return;
  const float e = sphere->transform().position().y;
  const float b = app->appView->ballView->transform().position().y;
  // The new height counts from the sphere, not from the ball. With the sphere at 10 and the ball
  // at 42, 10 < 12 holds, so a step of 30 to 39 puts the sphere at a height of 40 to 49.
  if (e < b - 30) {
    engine::Random& r = engine::Engine::Get().random();
    const float x = r.Range(0, 2) == 0 ? 4.0f : -4.0f;
    const float step = static_cast<float>(r.Range(30, 40));
    sphere->transform().SetPosition({x, e + step, 0});
  }
}
