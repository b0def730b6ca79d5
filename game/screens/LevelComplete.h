/*
 * Declares the components behind two screens, each split into model, view and controller. For the
 * level-complete screen, the model carries the level number from one notification to the next, the
 * view holds the objects to change, and the controller acts on both. For the skip screen only the
 * view does any work, finding its Skip child.
 */
#pragma once

#include "game/core/Element.h"
#include "game/core/ReportOnce.h"

namespace engine {
class UIText;
}

// The level-complete screen and the skip screen.
class LevelCompleteModel : public Model {
  ENGINE_COMPONENT(LevelCompleteModel)
 public:
  // The number the next LevelComplete will show; it is 0 until a first handling has read the save
  // record.
  std::int32_t curNumLvl = 0;
  void Initialize() override { curNumLvl = 0; }
};

class LevelCompleteView : public View {
  ENGINE_COMPONENT(LevelCompleteView)
 public:
  engine::Handle<engine::UIText> levelNumber;
  engine::Handle<engine::GameObject> next;
  void Initialize() override;

 private:
  ReportOnce report_;
};

class LevelCompleteController : public Controller {
  ENGINE_COMPONENT(LevelCompleteController)
 public:
  // Both pointers are set by Initialize and stay null if a composite is missing; OnNotification
  // then does nothing.
  LevelCompleteModel* model = nullptr;
  LevelCompleteView* view = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  void GoMenu();
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("GoMenu", [this] { GoMenu(); });
  }

 private:
  ReportOnce report_;
};

class SkipModel : public Model {
  ENGINE_COMPONENT(SkipModel)
 public:
  void Initialize() override {}
};

class SkipView : public View {
  ENGINE_COMPONENT(SkipView)
 public:
  engine::Handle<engine::GameObject> skip;
  void Initialize() override;

 private:
  ReportOnce report_;
};

class SkipController : public Controller {
  ENGINE_COMPONENT(SkipController)
 public:
  void Initialize() override {}
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) override {}
  GAME_NO_LATE_NOTIFICATION
};
