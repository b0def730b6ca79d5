/*
 * Starts the game from its root object and passes events to the controllers. OnCreate finds and
 * initialises the model, then the view, then the controller, and marks the app started only when
 * all three are there. After that Notify carries events to the controllers found in the world, in
 * three passes, and ChangeCurrentView swaps the active screen.
 */
#include "game/core/App.h"

#include "engine/render/Camera.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"

App* App::Instance = nullptr;

App::~App() {
  // A second app that was never registered leaves the pointer to the first one alone when it is
  // destroyed.
  if (Instance == this) Instance = nullptr;
}

void App::OnCreate() {
  auto& eng = engine::Engine::Get();
  // A broken scene is reported by name and stops the start-up, instead of a crash.
  engine::GameObject* camObj = eng.world().FindWithTag("MainCamera");
  engine::Camera* cam = camObj ? camObj->GetComponent<engine::Camera>() : nullptr;
  if (!cam) {
    engine::Log::Error(
        "App: no active object tagged \"MainCamera\" with a camera; the game cannot start");
    return;
  }
  const engine::Input& input = eng.input();
  // The far corner of the screen in world units, taken once; BallController uses its y to find the
  // lower edge of the view.
  screen = cam->ScreenToWorld(
      {static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()), 0});

  appModel = gameObject()->GetComponentInChildren<ApplicationModel>();
  if (!appModel) {
    engine::Log::Error("App: no ApplicationModel below the root object \"" + gameObject()->name() +
                       "\"");
    return;
  }
  appModel->Initialize();
  appView = gameObject()->GetComponentInChildren<ApplicationView>();
  if (!appView) {
    engine::Log::Error("App: no ApplicationView below the root object \"" + gameObject()->name() +
                       "\"");
    return;
  }
  appView->Initialize();
  appController = gameObject()->GetComponentInChildren<ApplicationController>();
  if (!appController) {
    engine::Log::Error("App: no ApplicationController below the root object \"" +
                       gameObject()->name() + "\"");
    return;
  }
  // Comes last because controllers copy pointers out of the model and the view while they
  // initialise, and would find them null in another order.
  appController->Initialize();
  if (!Instance) Instance = this;
  // The early returns above leave this false, so code that tests it, such as
  // BallController::Ready, stays idle.
  started_ = true;
}

void App::Notify(Enums::EventName eventName, engine::Object* target,
                 const NotificationParams& paramsData) {
  auto& eng = engine::Engine::Get();
  if (eng.trace().enabled()) {
    auto* raiser = dynamic_cast<engine::Component*>(target);
    eng.TraceEvent("broadcast",
                   {{"name", Enums::Name(eventName)},
                    {"from", raiser ? std::string(raiser->TypeName()) : std::string()}});
  }
  // The list is fixed for the whole broadcast: controllers that a handler
  // activates or creates do not join it, and deactivated ones stay in it.
  if (depth_ == receivers_.size()) receivers_.emplace_back();
  // A handler may broadcast again, so each nesting level has a list of its own; a shared one would
  // be overwritten while the outer loop walks it. The reference must stay valid when a nested call
  // adds a level.
  std::vector<engine::Handle<Controller>>& list = receivers_[depth_];
  // Restores the depth on every way out, also when a handler throws.
  struct Depth {
    std::size_t& depth;
    std::vector<engine::Handle<Controller>>& list;
    ~Depth() {
      list.clear();
      --depth;
    }
  } leave{++depth_, list};
  eng.world().FindObjectsOfType(found_);
  // Copied into handles before any handler runs, because a nested broadcast refills the shared
  // search result and a handler may destroy a controller.
  for (Controller* c : found_) list.emplace_back(c);
  // Each pass covers the whole list before the next begins, so late handlers can count on the main
  // handlers having run.
  for (int phase = 1; phase <= 3; ++phase) {
    for (auto& h : list) {
      Controller* c = h.get();
      if (!c) continue;  // destroyed by an earlier handler
      HandlerScope scope;
      if (phase == 1)
        c->OnInitialNotification(eventName, target, paramsData);
      else if (phase == 2)
        c->OnNotification(eventName, target, paramsData);
      else
        c->OnLateNotification(eventName, target, paramsData);
    }
  }
}

void App::ChangeCurrentView(engine::GameObject* view, engine::GameObject* model,
                            engine::GameObject* controller) {
  // The old objects go off before the new ones come on, so an object passed again ends up active.
  // Null is accepted for each part and leaves that part empty.
  if (currentView) currentView->SetActive(false);
  if (currentModel) currentModel->SetActive(false);
  if (currentController) currentController->SetActive(false);
  currentView = view;
  currentModel = model;
  currentController = controller;
  if (view) view->SetActive(true);
  if (controller) controller->SetActive(true);
  if (model) model->SetActive(true);
}
