/*
 * Shows the level-complete screen and takes it away again. The view finds its parts and hides
 * itself, and the controller collects the model and view from the screen composites. LevelComplete
 * opens the screen with the number kept in the model; GoMenu() passes the request to the ball's
 * controller, and the GoMenu notification closes the screen and brings the HUD back. View, model
 * and controller objects are switched on and off together.
 */
#include "game/screens/LevelComplete.h"

#include <string>

#include "engine/ui/UIText.h"
#include "game/ball/BallController.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/persistence/Save.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"

void LevelCompleteView::Initialize() {
  engine::GameObject* number = gameObject()->FindChild("LevelNumber");
  levelNumber = number ? number->GetComponent<engine::UIText>() : nullptr;
  if (!levelNumber)
    report_.Error("LevelCompleteView: no child \"LevelNumber\" with a UIText below \"" +
                  gameObject()->name() + "\"");
  next = gameObject()->FindChild("Next");
  if (!next)
    report_.Error("LevelCompleteView: no child \"Next\" below \"" + gameObject()->name() + "\"");
  // Hidden until the first LevelComplete switches it on.
  gameObject()->SetActive(false);
}

void LevelCompleteController::Initialize() {
  // Runs twice at start-up (screen composite, then controller composite): it only takes references.
  ::App* app = App();
  CanvasModel* models = app && app->appModel ? app->appModel->canvasModel : nullptr;
  CanvasView* views = app && app->appView ? app->appView->canvasView : nullptr;
  model = models ? models->levelCompleteModel : nullptr;
  view = views ? views->levelCompleteView : nullptr;
  if (!model || !view)
    report_.Error(
        "LevelCompleteController: no level-complete model or view in the screen composites");
}

void LevelCompleteController::OnNotification(Enums::EventName eventName, engine::Object*,
                                             const NotificationParams&) {
  ::App* app = App();
  if (!app || !model || !view) return;
  switch (eventName) {
    case Enums::EventName::LevelComplete: {
      view->gameObject()->SetActive(true);
      model->gameObject()->SetActive(true);
      gameObject()->SetActive(true);
      // The text must be set before the model is refreshed. If the broadcast finds level 4 saved,
      // it stores 4; the direct call then shows 4 although the record already holds 5, and stores
      // 5.
      if (engine::UIText* text = view->levelNumber.get())
        text->text = std::to_string(model->curNumLvl);
      // The direct call after the broadcast finds the record already advanced,
      // so the number shown is the one read at the previous handling.
      if (SaveModel* save = app->appModel->saveModel)
        model->curNumLvl = save->saveObject.level;
      else
        report_.Error("LevelCompleteController: no save model; the level number is not updated");
      // Next is hidden each time the screen opens, and nothing in this handler shows it.
      if (engine::GameObject* next = view->next.get()) next->SetActive(false);
      view->gameObject()->SetActive(true);
      break;
    }
    case Enums::EventName::GoMenu: {
      CanvasController* canvas =
          app->appController ? app->appController->canvasController : nullptr;
      // The HUD gets StartGame, not GoMenu, because its StartGame case switches its objects back
      // on after LevelComplete turned them off.
      Deliver(this, canvas ? canvas->gameUIController : nullptr, 2, Enums::EventName::StartGame);
      view->gameObject()->SetActive(false);
      gameObject()->SetActive(false);
      model->gameObject()->SetActive(false);
      break;
    }
    default:
      break;
  }
}

void LevelCompleteController::GoMenu() {
  ::App* app = App();
  if (!app || !app->appController) {
    report_.Error("LevelCompleteController: no controller composite; \"Next\" does nothing");
    return;
  }
  // The screen is not closed here; that happens when OnNotification receives GoMenu.
  Deliver(this, app->appController->ballController, 2, Enums::EventName::GoMenu);
}

void SkipView::Initialize() {
  skip = gameObject()->FindChild("Skip");
  if (!skip) report_.Error("SkipView: no child \"Skip\" below \"" + gameObject()->name() + "\"");
}
