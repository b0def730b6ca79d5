#pragma once

#include "game/core/Element.h"
#include "game/levels/LevelSupport.h"

namespace engine {
class TextMesh;
class Animator;
}  // namespace engine

// The best-score line and the checkpoint marker of Infinity mode.
class CheckPointModel : public Model {
  ENGINE_COMPONENT(CheckPointModel)
 public:
  void Initialize() override {}
};

class CheckPointView : public View {
  ENGINE_COMPONENT(CheckPointView)
 public:
  engine::Handle<engine::TextMesh> textMesh;
  engine::Handle<engine::GameObject> point;
  engine::Handle<engine::GameObject> bestScore;
  engine::Handle<engine::Animator> animator;
  void Initialize() override;
};

class CheckPointController : public Controller {
  ENGINE_COMPONENT(CheckPointController)
 public:
  CheckPointView* view = nullptr;
  CheckPointModel* model = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION

 protected:
  void OnUpdate() override;

 private:
  void PlaceBestScore();
  // The save record's best score; 0 (with an error logged once) when there is none.
  std::int32_t BestScore();
  void HideCelebration();
  ReportOnce report_;
};
