/*
 * Registers each direct child of the pool view's object in the pool model. Without the model or
 * the view it logs which one is missing and registers nothing.
 */
#include "game/levels/Pool.h"

#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"

void PoolController::Initialize() {
  ::App* app = App();
  model = app && app->appModel ? app->appModel->poolModel : nullptr;
  view = app && app->appView ? app->appView->poolView : nullptr;
  if (!model || !view) {
    engine::Log::Error(std::string("PoolController: no ") + (!model ? "PoolModel" : "PoolView") +
                       " in the composites; the pool stays empty");
    return;
  }
  // Appends without clearing: PoolModel::Initialize empties the list, so it has to run before
  // this.
  for (engine::GameObject* c : view->gameObject()->children()) model->poolLets.emplace_back(c);
}
