/*
 * Three composites, for models, views and controllers, hold raw pointers to the parts of the same
 * four screen elements. The pointers are null until Initialize fills them in order, and those
 * after a failed step stay null, so code that uses them tests them first.
 */
#pragma once

#include "game/core/Element.h"

// Forward declarations are enough for pointers; a file that uses the members of a screen element
// includes that element's header.
class MenuModel;
class MenuView;
class MenuController;
class GameUIModel;
class GameUIView;
class GameUIController;
class LevelCompleteModel;
class LevelCompleteView;
class LevelCompleteController;
class SkipModel;
class SkipView;
class SkipController;

// The composites of the screens under the UI canvas.
class CanvasModel : public Model {
  ENGINE_COMPONENT(CanvasModel)
 public:
  MenuModel* menuModel = nullptr;
  GameUIModel* gameUIModel = nullptr;
  LevelCompleteModel* levelCompleteModel = nullptr;
  SkipModel* skipModel = nullptr;
  void Initialize() override;
};

class CanvasView : public View {
  ENGINE_COMPONENT(CanvasView)
 public:
  MenuView* menuView = nullptr;
  GameUIView* gameUIView = nullptr;
  LevelCompleteView* levelCompleteView = nullptr;
  SkipView* skipView = nullptr;
  void Initialize() override;
};

// Passes no notification on to the screen controllers; it only gives access to them, as when game
// over delivers EndGame to menuController.
class CanvasController : public Controller {
  ENGINE_COMPONENT(CanvasController)
 public:
  MenuController* menuController = nullptr;
  GameUIController* gameUIController = nullptr;
  LevelCompleteController* levelCompleteController = nullptr;
  SkipController* skipController = nullptr;
  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) override {}
  GAME_NO_LATE_NOTIFICATION
};
