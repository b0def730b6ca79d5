/*
 * Decides whether an Escape press quits the game. The constructor registers OnEscape as the
 * engine's escape handler; its result is true to quit and false to stay. A first press during a
 * climb stores the time in askedAt_ and shows a message, and OnAnimate withdraws both once the
 * waiting time is over. The two methods use the same real-time clock and limit, so the message and
 * the chance to confirm end together.
 */
#include "game/screens/EscapeToQuit.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/screens/Canvas.h"
#include "game/screens/Menu.h"

namespace {

// Whether a climb is under way: the game has started and its menu is hidden.
bool InAClimb() {
  const App* app = App::Instance;
  if (!app || !app->started() || !app->appController) return false;
  const CanvasController* canvas = app->appController->canvasController;
  if (!canvas || !canvas->menuController) return false;
  const engine::GameObject* menu = canvas->menuController->gameObject();
  return menu && !menu->activeInHierarchy();
}

}  // namespace

EscapeToQuit::EscapeToQuit(engine::Engine& engine) {
  // The handler keeps this object and the engine by reference, so both must still exist whenever
  // it is called.
  engine.SetEscapeHandler([this, &engine] { return OnEscape(engine); });
}

bool EscapeToQuit::OnEscape(engine::Engine& engine) {
  const double now = engine.RealTime();
  // After a first press at 10.0 s, one at 12.0 s still quits, and one at 12.1 s asks anew. The
  // test for askedAt_ >= 0 is needed early in a run: at 0.5 s the marker -1 would otherwise count
  // as a press 1.5 s ago.
  if (!InAClimb() || (askedAt_ >= 0 && now - askedAt_ <= kConfirmSeconds)) {
    engine.TraceEvent("escape", {{"what", "quit"}});
    return true;
  }
  askedAt_ = now;
  ShowMessage(engine, true);
  engine.TraceEvent("escape", {{"what", "confirm"}});
  return false;
}

void EscapeToQuit::OnAnimate(engine::Engine& engine, float) {
  if (askedAt_ < 0 || engine.RealTime() - askedAt_ <= kConfirmSeconds) return;
  askedAt_ = -1;
  ShowMessage(engine, false);
}

void EscapeToQuit::ShowMessage(engine::Engine& engine, bool shown) {
  engine::GameObject* message = message_.get();
  if (!message && shown) {
    // Built on first use, in a scene of its own so the game's scenes never touch it.
    engine::World& world = engine.world();
    // If the handle is empty again later, the message is rebuilt in the existing scene instead of
    // a second one.
    engine::Scene* scene = world.FindScene(kSceneName);
    if (!scene) scene = world.CreateScene(kSceneName);
    engine::GameObject* root = scene->CreateObject(kSceneName);
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    message = world.CreateObject("Message", root);
    auto* rect = message->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.78f};
    rect->sizeDelta = {860, 130};
    auto* back = message->AddComponent<engine::UIImage>();
    back->shape.kind = engine::ShapeKind::RoundedBox;
    back->SetColor({0.05f, 0.06f, 0.12f, 0.88f});
    engine::GameObject* label = world.CreateObject("Label", message);
    auto* labelRect = label->AddComponent<engine::RectTransform>();
    labelRect->anchorMin = {0, 0};
    labelRect->anchorMax = {1, 1};
    labelRect->sizeDelta = {0, 0};
    auto* text = label->AddComponent<engine::UIText>();
    text->text = kMessage;
    text->fontSize = 60;
    text->richText = false;
    text->SetColor({1, 1, 1, 1});
    message_ = message;
  }
  if (message) message->SetActive(shown);
}
