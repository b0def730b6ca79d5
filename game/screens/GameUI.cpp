/*
 * Drives the in-game HUD from game notifications. The view looks up its parts once in Initialize,
 * and the controller then takes the model and view from the application and fills in the saved
 * values. After that, OnNotification switches groups and restarts animations according to the
 * event and the current mode, while OnUpdate lets the progress bar follow the ball's height. Parts
 * are kept in handles that may be empty, so each use tests its handle first. The view has to be
 * initialized before the controller, or the first labels are not written.
 */
#include "game/screens/GameUI.h"

#include "engine/anim/Animator.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/ads/AdsPlugin.h"
#include "game/analytics/Analytics.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/persistence/Save.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"

namespace {

// A missing part of the HUD is reported once by path; the step that needs it is skipped.
template <class T>
engine::Handle<T> FindPart(engine::GameObject& root, const std::string& path) {
  // Both a missing object and an object without the wanted component end in the same error and an
  // empty handle.
  engine::GameObject* obj = root.FindPath(path);
  T* part = obj ? obj->GetComponent<T>() : nullptr;
  if (!part)
    engine::Log::Error("GameUIView: no " + std::string(T::kTypeName) + " at \"" + path +
                       "\" below \"" + root.Path() + "\"");
  return part;
}

engine::Handle<engine::GameObject> FindObject(engine::GameObject& root, const std::string& path) {
  engine::GameObject* obj = root.FindPath(path);
  if (!obj)
    engine::Log::Error("GameUIView: no object \"" + path + "\" below \"" + root.Path() + "\"");
  return obj;
}

void SetActive(engine::GameObject* obj, bool active) {
  if (obj) obj->SetActive(active);
}

void Restart(engine::Animator* animator, const char* state) {
  if (animator) animator->Play(state, 0, 0);
}

void RequestBanner() {
  if (AdsPlugin::AdsPlugin::Instance) AdsPlugin::AdsPlugin::Instance->ShowBannerAd();
}

// Yields null if any link on the way to the save record is missing. The pointer refers to the live
// record, not a copy, so later reads see the current level.
SaveModel::SaveObject* Record(::App* app) {
  return app && app->appModel && app->appModel->saveModel ? &app->appModel->saveModel->saveObject
                                                          : nullptr;
}

}  // namespace

// --- GameUIView --------------------------------------------------------------

void GameUIView::Initialize() {
  engine::GameObject& root = *gameObject();
  // A missing TimerContinue is only logged, and the remaining lookups still run, so one absent
  // part does not disable the rest of the HUD.
  timerContinue = root.GetComponentInChildren<TimerContinue>();
  if (timerContinue)
    timerContinue->Initialize();
  else
    engine::Log::Error("GameUIView: no TimerContinue below \"" + root.Path() + "\"");
  level = FindObject(root, "Level");
  levelText = FindPart<engine::UIText>(root, "Level/LevelIndicator/TextLevel");
  infinity = FindObject(root, "Infinity/InMenu/TextInfinityMode");
  progress = FindPart<engine::UIImage>(root, "Level/LevelIndicator/ProgressBar/Progress");
  bestScore = FindPart<engine::UIText>(root, "Infinity/InMenu/BestScore");
  score = FindPart<engine::UIText>(root, "Infinity/Score");
  timerCircle = FindPart<engine::UIImage>(root, "TryContinue/Timer/Circle");
  tryContinue = FindObject(root, "TryContinue");
  tryContAnim = FindPart<engine::Animator>(root, "TryContinue");
  tapInContinueAnim = FindPart<engine::Animator>(root, "TapInContinue");
}

engine::GameObject* GameUIView::InMenu() const {
  // Found from the label rather than by path: without the label, this and InfinityGroup both
  // return null, and the mode changes leave those objects as they are.
  return bestScore ? bestScore->gameObject()->parent() : nullptr;
}

engine::GameObject* GameUIView::InfinityGroup() const {
  engine::GameObject* inMenu = InMenu();
  return inMenu ? inMenu->parent() : nullptr;
}

// --- TimerContinue -------------------------------------------------------------

void TimerContinue::Initialize() {
  // The countdown's object starts out hidden; this class does not show it again itself.
  gameObject()->SetActive(false);
}

void TimerContinue::StartOver() {
  ::App* app = App();
  BallDestroyController* death =
      app && app->appController ? app->appController->ballDestroyController : nullptr;
  if (!death) {
    engine::Log::Error("TimerContinue: no BallDestroyController; the offer cannot end");
    return;
  }
  // The end of the game is left to the ball's controller; nothing is hidden or reset here.
  death->GameOver();
}

// --- GameUIController ------------------------------------------------------------

void GameUIController::Initialize() {
  ::App* app = App();
  model = app && app->appModel && app->appModel->canvasModel
              ? app->appModel->canvasModel->gameUIModel
              : nullptr;
  view = app && app->appView && app->appView->canvasView ? app->appView->canvasView->gameUIView
                                                         : nullptr;
  // A null view or model also makes OnNotification return at once, so after this error the HUD
  // ignores game events.
  if (!model || !view) {
    engine::Log::Error(
        "GameUIController: the HUD's model or view is missing from the screen composites");
    return;
  }
  const SaveModel::SaveObject* record = Record(app);
  // Without a save record a default one supplies the numbers, so the labels still get text. This
  // is a copy for the first display only; StartGame reads the level again.
  const SaveModel::SaveObject saved = record ? *record : SaveModel::SaveObject{};
  if (view->levelText) view->levelText->text = "L E V E L  " + std::to_string(saved.level);
  if (view->progress) view->progress->SetFillAmount(0);
  if (view->bestScore) view->bestScore->text = "BEST  " + std::to_string(saved.bestScore);
  if (view->score) view->score->text = "0";
}

void GameUIController::TryContinue() {
  // This operation only requests an interstitial. The notification of the same name is separate:
  // it shows the offer and requests a banner.
  if (AdsPlugin::AdsPlugin::Instance) AdsPlugin::AdsPlugin::Instance->ShowInterstitialAd();
}

void GameUIController::OnNotification(Enums::EventName eventName, engine::Object*,
                                      const NotificationParams&) {
  ::App* app = App();
  if (!view || !model || !app || !app->appModel) return;
  const bool levelMode = app->appModel->LevelMode;
  engine::GameObject* inMenu = view->InMenu();
  engine::Animator* inMenuAnim = inMenu ? inMenu->GetComponent<engine::Animator>() : nullptr;
  switch (eventName) {
    case Enums::EventName::StartGame:
      // Undoes the LevelComplete case, which switches off these same three objects; without it the
      // HUD would stay hidden in the next level.
      view->gameObject()->SetActive(true);
      gameObject()->SetActive(true);
      model->gameObject()->SetActive(true);
      if (levelMode) {
        // The level may have advanced since Initialize wrote the label, so it is read from the
        // record again.
        const SaveModel::SaveObject* record = Record(app);
        if (view->levelText && record)
          view->levelText->text = "L E V E L  " + std::to_string(record->level);
        if (view->progress) view->progress->SetFillAmount(0);
      } else {
        Restart(inMenuAnim, "InfinityStartGame");
      }
      break;
    case Enums::EventName::EndGame:
      // Level mode needs only the banner here; its label and bar are reset at the next StartGame.
      if (!levelMode) {
        Restart(inMenuAnim, "InfinityAnim");
        if (view->bestScore) view->bestScore->gameObject()->SetActive(true);
        SetActive(view->infinity.get(), true);
        if (view->score) view->score->text = "0";
      }
      RequestBanner();
      break;
    case Enums::EventName::LevelComplete: {
      engine::GameObject* tapIn =
          view->tapInContinueAnim ? view->tapInContinueAnim->gameObject() : nullptr;
      // This must come before the view is switched off. The object lies below the view, so
      // afterwards activeInHierarchy would be false, its own active flag would stay set, and it
      // would reappear together with the HUD.
      if (tapIn && tapIn->activeInHierarchy()) tapIn->SetActive(false);
      view->gameObject()->SetActive(false);
      gameObject()->SetActive(false);
      model->gameObject()->SetActive(false);
      break;
    }
    case Enums::EventName::SetLevelMode:
      SetActive(inMenu, false);
      SetActive(view->level.get(), true);
      SetActive(view->InfinityGroup(), false);
      break;
    case Enums::EventName::SetInfinityMode:
      // SetLevelMode switches off both the group and the InMenu object inside it, so both need
      // switching on; activating the group alone would leave InMenu hidden.
      SetActive(view->InfinityGroup(), true);
      SetActive(inMenu, true);
      SetActive(view->level.get(), false);
      break;
    case Enums::EventName::TryContinue:
      if (AnalyticsController::Instance) AnalyticsController::Instance->LogEvent("try_continue");
      SetActive(view->tryContinue.get(), true);
      // The offer opens with its Timer child hidden, even if an earlier offer left it showing.
      if (view->tryContinue) SetActive(view->tryContinue->FindChild("Timer"), false);
      Restart(view->tryContAnim.get(), "TryContinue");
      RequestBanner();
      break;
    default:
      break;
  }
}

void GameUIController::OnUpdate() {
  ::App* app = App();
  if (!view || !view->progress || !app || !app->appView || !app->appView->ballView) return;
  // The bar follows the climb at most a tenth of its length per second and never goes back.
  const float y = app->appView->ballView->transform().position().y;
  engine::UIImage& bar = *view->progress;
  // A height of 50 stands for a full bar. At height 25 the target is 0.5, which an empty bar needs
  // about five seconds to reach however fast the ball got there. The last step may pass the target
  // by less than one frame's growth. When the ball falls, the test fails and the bar holds its
  // value.
  if (bar.fillAmount() < y / 50.0f)
    bar.SetFillAmount(bar.fillAmount() +
                      static_cast<float>(engine::Engine::Get().time().deltaTime) / 10.0f);
}
