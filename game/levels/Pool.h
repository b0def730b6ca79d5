/*
 * The view's object holds the obstacles as its children, and the controller lists them in the
 * model as handles.
 */
#pragma once

#include "game/core/Element.h"

// A registry of obstacle objects kept ready under the pool object.
class PoolModel : public Model {
  ENGINE_COMPONENT(PoolModel)
 public:
  std::vector<engine::Handle<engine::GameObject>> poolLets;
  void Initialize() override { poolLets.clear(); }
};

// Marks the object whose direct children make up the pool; it has no state of its own.
class PoolView : public View {
  ENGINE_COMPONENT(PoolView)
 public:
  void Initialize() override {}
};

// Ignores notifications; its whole work is the listing done in Initialize.
class PoolController : public Controller {
  ENGINE_COMPONENT(PoolController)
 public:
  // Both stay null until Initialize finds them in the composites.
  PoolModel* model = nullptr;
  PoolView* view = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) override {}
  GAME_NO_LATE_NOTIFICATION
};
