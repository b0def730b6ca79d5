#pragma once

#include "game/core/Element.h"

namespace engine {
class UIText;
class UIImage;
class Animator;
}  // namespace engine

class TimerContinue;

// The in-game HUD: level label and progress bar, or score and best score; the
// try-continue offer.
class GameUIModel : public Model {
  ENGINE_COMPONENT(GameUIModel)
 public:
  void Initialize() override {}
};

class GameUIView : public View {
  ENGINE_COMPONENT(GameUIView)
 public:
  engine::Handle<engine::UIText> levelText;
  engine::Handle<engine::UIImage> progress;
  engine::Handle<engine::UIText> bestScore;
  engine::Handle<engine::UIText> score;
  engine::Handle<engine::GameObject> infinity;
  engine::Handle<engine::GameObject> level;
  engine::Handle<engine::GameObject> tryContinue;
  engine::Handle<engine::Animator> tryContAnim;
  engine::Handle<engine::Animator> tapInContinueAnim;
  engine::Handle<TimerContinue> timerContinue;
  engine::Handle<engine::UIImage> timerCircle;

  void Initialize() override;
  // "InMenu" and "Infinity": the parent and grandparent of the best-score label.
  engine::GameObject* InMenu() const;
  engine::GameObject* InfinityGroup() const;
};

// Ends the offer when its countdown runs out.
class TimerContinue : public View {
  ENGINE_COMPONENT(TimerContinue)
 public:
  void Initialize() override;
  void StartOver();
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("StartOver", [this] { StartOver(); });
  }
};

class GameUIController : public Controller {
  ENGINE_COMPONENT(GameUIController)
 public:
  GameUIModel* model = nullptr;
  GameUIView* view = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  void TryContinue();
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("TryContinue", [this] { TryContinue(); });
  }

 protected:
  void OnUpdate() override;
};
