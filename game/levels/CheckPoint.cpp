/*
 * Places and switches the world markers: a checkpoint with a number label, and the best-score
 * marker with its celebration texts. The view only collects scene objects; the controller takes
 * the view and model from the composites at Initialize, so these must be filled before it runs.
 * Events then show, hide or reset the markers, while OnUpdate moves the checkpoint as the score
 * grows. Problems met after start-up go through report_, which logs each distinct message once.
 */
#include "game/levels/CheckPoint.h"

#include "engine/anim/Animator.h"
#include "engine/render/TextMesh.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/persistence/Save.h"

void CheckPointView::Initialize() {
  engine::GameObject* obj = gameObject();
  textMesh = obj->GetComponentInTree<engine::TextMesh>();
  point = obj->FindChild("Point");
  bestScore = obj->FindChild("BestScore");
  animator = obj->GetComponent<engine::Animator>();
  // The pieces found are kept even when others are absent, and the controller checks each one
  // before use.
  std::string missing;
  if (!textMesh) missing += " a TextMesh,";
  if (!point) missing += " a child \"Point\",";
  if (!bestScore) missing += " a child \"BestScore\",";
  if (!animator) missing += " an Animator,";
  if (!missing.empty()) {
    // Each fragment ends in a comma; dropping the last one leaves, say, " a TextMesh, an
    // Animator".
    missing.pop_back();
    engine::Log::Error("CheckPointView on \"" + obj->name() + "\": missing" + missing);
  }
}

void CheckPointController::Initialize() {
  ::App* app = App();
  view = app && app->appView ? app->appView->checkPointView : nullptr;
  model = app && app->appModel ? app->appModel->checkPointModel : nullptr;
  if (!view || !model) {
    engine::Log::Error(std::string("CheckPointController: no ") +
                       (!view ? "CheckPointView" : "CheckPointModel") +
                       " in the composites; the markers are off");
    return;
  }
  if (BestScore() > 0) PlaceBestScore();
  // Hidden until SetInfinityMode, as the game starts in level mode.
  view->gameObject()->SetActive(false);
}

std::int32_t CheckPointController::BestScore() {
  ::App* app = App();
  SaveModel* save = app && app->appModel ? app->appModel->saveModel : nullptr;
  if (!save) {
    report_.Error("CheckPointController: no SaveModel; the best-score marker is not placed");
    // Zero fails the > 0 test that guards the placement.
    return 0;
  }
  return save->saveObject.bestScore;
}

void CheckPointController::PlaceBestScore() {
  engine::GameObject* marker = view ? view->bestScore.get() : nullptr;
  if (!marker) {
    report_.Error("CheckPointController: no \"BestScore\" marker; it is not placed");
    return;
  }
  marker->transform().SetPosition({0, static_cast<float>(SaveModel::Next(BestScore())), 0});
}

void CheckPointController::HideCelebration() {
  engine::GameObject* marker = view->bestScore.get();
  if (!marker) {
    report_.Error("CheckPointController: no \"BestScore\" marker; its texts are not reset");
    return;
  }
  // AweSome and NewBest get zero width and height, which hides them. A child not found is reported
  // and the rest are still reset.
  const std::pair<const char*, engine::Vec3> scales[] = {{"HighLine", {1, 1, 1}},
                                                         {"Text", {0.1f, 0.1f, 1}},
                                                         {"AweSome", {0, 0, 1}},
                                                         {"NewBest", {0, 0, 1}}};
  for (const auto& [name, scale] : scales) {
    if (engine::GameObject* c = marker->FindChild(name))
      c->transform().SetLocalScale(scale);
    else
      report_.Error(std::string("CheckPointController: \"BestScore\" has no child \"") + name +
                    "\"");
  }
}

void CheckPointController::OnNotification(Enums::EventName eventName, engine::Object*,
                                          const NotificationParams&) {
  using E = Enums::EventName;
  // Filtered ahead of the view check, so a missing view is reported only for the events handled
  // here.
  if (eventName != E::StartGame && eventName != E::SetLevelMode &&
      eventName != E::SetInfinityMode && eventName != E::NewBestScore)
    return;
  if (!view) {
    report_.Error("CheckPointController: no CheckPointView; " + Enums::Name(eventName) +
                  " is ignored");
    return;
  }
  engine::Animator* anim = view->animator.get();
  switch (eventName) {
    case E::StartGame:
      if (BestScore() > 0) PlaceBestScore();
      HideCelebration();
      if (anim) anim->SetBool("NewBest", false);
      break;
    case E::SetLevelMode:
      view->gameObject()->SetActive(false);
      break;
    case E::SetInfinityMode:
      view->gameObject()->SetActive(true);
      break;
    case E::NewBestScore:
      if (anim) anim->SetBool("NewBest", true);
      break;
    default:
      break;
  }
}

void CheckPointController::OnUpdate() {
  ::App* app = App();
  if (!view || !app || !app->appModel) return;  // Initialize reported it
  const ApplicationModel* m = app->appModel;
  // Passes at scores 10, 60, 110 and so on; a score of 0 gives -10 % 50 = -10 and returns.
  if (m->LevelMode || (m->score - 10) % 50 != 0) return;
  // Score 60 gives 50 / 50 * 50 + 50 = 100, the next multiple of 50. At the scores let through
  // this equals score + 40, so the label shows the marker's height.
  const std::int32_t target = ((m->score - 10) / 50) * 50 + 50;
  if (!(view->transform().position().y < static_cast<float>(target))) return;
  engine::GameObject* marker = view->point.get();
  engine::TextMesh* label = view->textMesh.get();
  if (!marker || !label) {
    report_.Error(
        "CheckPointController: no \"Point\" marker or no TextMesh; the checkpoint is not placed");
    return;
  }
  marker->transform().SetPosition({0, static_cast<float>(target), 0});
  label->SetText(std::to_string(m->score + 40));
}
