#pragma once

#include <any>
#include <vector>

#include "engine/Engine.h"
#include "game/enums/EventName.h"

class App;

// Every game component is an element: a model (state), a view (what is drawn or
// simulated) or a controller (logic that reacts to events). Each reaches the root
// through its own cached reference.
class Element : public engine::Behaviour {
 public:
  // Finds the root at the first call, and again only after the one it holds is gone.
  ::App* App();

 private:
  engine::Handle<::App> app;
};

class Model : public Element {
 public:
  virtual void Initialize() = 0;
};

class View : public Element {
 public:
  virtual void Initialize() = 0;
};

// The raiser passes itself as target and an empty parameter list; no handler reads either.
using NotificationParams = std::vector<std::any>;

class Controller : public Element {
 public:
  virtual void OnInitialNotification(Enums::EventName eventName, engine::Object* target,
                                     const NotificationParams& paramsData) = 0;
  virtual void OnNotification(Enums::EventName eventName, engine::Object* target,
                              const NotificationParams& paramsData) = 0;
  virtual void OnLateNotification(Enums::EventName eventName, engine::Object* target,
                                  const NotificationParams& paramsData) = 0;
  virtual void Initialize() = 0;
};

// For controllers without a reaction in a phase.
#define GAME_NO_INITIAL_NOTIFICATION                                                       \
  void OnInitialNotification(Enums::EventName, engine::Object*, const NotificationParams&) \
      override {}
#define GAME_NO_LATE_NOTIFICATION \
  void OnLateNotification(Enums::EventName, engine::Object*, const NotificationParams&) override {}
