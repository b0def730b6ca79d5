/*
 * Registers the component types, adds the systems, then hooks a save into quitting through a
 * listener that looks up the game's objects only when it runs.
 */
#include "game/GameSetup.h"

#include "engine/Engine.h"
#include "game/GameComponents.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/StateTrace.h"
#include "game/persistence/Save.h"
#include "game/screens/EscapeToQuit.h"

void InstallGame(engine::Engine& engine, const std::set<std::uint64_t>& stateFrames) {
  RegisterGameComponents(engine.registry());
  engine.AddSystem(std::make_unique<StateTrace>(stateFrames));
  engine.AddSystem(std::make_unique<EscapeToQuit>(engine));
  KeepProgressOnQuit(engine);
}

void KeepProgressOnQuit(engine::Engine& engine) {
  // Closing the game mid-run or during the try-continue offer must not lose a beaten best score.
  engine.AddQuitListener([] {
    App* app = App::Instance;
    // Quitting before the app has started, or while it has no save controller, stores nothing.
    if (app && app->started() && app->appController && app->appController->saveController)
      app->appController->saveController->SaveBeforeQuit();
  });
}
