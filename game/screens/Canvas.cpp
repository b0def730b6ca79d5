/*
 * Looks up the model, view and controller of each screen element by name, in three chains of the
 * same shape. The && stops a chain at its first failure: if the GameUIModel step fails,
 * LevelCompleteModel and SkipModel are not looked up and their pointers stay null.
 */
#include "game/screens/Canvas.h"

#include "game/core/ApplicationController.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"

// Each screen element is initialised as soon as it is found, before the next is looked up.
void CanvasModel::Initialize() {
  FindAndInitialize(*this, menuModel, "MenuModel") &&
      FindAndInitialize(*this, gameUIModel, "GameUIModel") &&
      FindAndInitialize(*this, levelCompleteModel, "LevelCompleteModel") &&
      FindAndInitialize(*this, skipModel, "SkipModel");
}

void CanvasView::Initialize() {
  FindAndInitialize(*this, menuView, "MenuView") &&
      FindAndInitialize(*this, gameUIView, "GameUIView") &&
      FindAndInitialize(*this, levelCompleteView, "LevelCompleteView") &&
      FindAndInitialize(*this, skipView, "SkipView");
}

// The order matters to a controller's own Initialize: of its siblings here, only those earlier in
// the chain have been initialised by then.
void CanvasController::Initialize() {
  FindAndInitialize(*this, menuController, "MenuController") &&
      FindAndInitialize(*this, gameUIController, "GameUIController") &&
      FindAndInitialize(*this, levelCompleteController, "LevelCompleteController") &&
      FindAndInitialize(*this, skipController, "SkipController");
}
