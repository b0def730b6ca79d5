#pragma once

#include <deque>
#include <vector>

#include "engine/math/Vector.h"
#include "game/core/Element.h"

class ApplicationModel;
class ApplicationView;
class ApplicationController;

// The game scene's root: owns the three composites and carries the notification bus.
class App : public engine::Behaviour {
  ENGINE_COMPONENT(App)
 public:
  App() = default;
  App(const App& o) : engine::Behaviour(o) {}
  ~App() override;

  // The first root created registers itself here once its start-up has run.
  static App* Instance;

  ApplicationModel* appModel = nullptr;
  ApplicationView* appView = nullptr;
  ApplicationController* appController = nullptr;
  // World point of the view's top-right corner at start-up: half-width, half-height.
  engine::Vec3 screen{};
  engine::Handle<engine::GameObject> currentView, currentModel, currentController;

  // Broadcast: every controller on an active object, phase 1 for all, then 2, then 3.
  void Notify(Enums::EventName eventName, engine::Object* target,
              const NotificationParams& paramsData);
  void ChangeCurrentView(engine::GameObject* view, engine::GameObject* model,
                         engine::GameObject* controller);

  // Whether start-up ran to its end (a missing camera or composite stops it).
  bool started() const { return started_; }

 protected:
  void OnCreate() override;

 private:
  bool started_ = false;
  // The receivers of the broadcasts under way, one list per depth (a handler
  // may broadcast too), kept with their storage for the next ones.
  std::deque<std::vector<engine::Handle<Controller>>> receivers_;
  std::size_t depth_ = 0;
  std::vector<Controller*> found_;
};
