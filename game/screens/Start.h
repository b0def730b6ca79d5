#pragma once

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneManager.h"

// The loading scene's driver: plays the intro while the main scene loads in the
// background, and switches the main scene in once both the load is ready and the
// intro has ended, in whichever order they come.
class GoToMainScene : public engine::Behaviour {
  ENGINE_COMPONENT(GoToMainScene)
 public:
  static constexpr const char* kMainScene = "MainScene";
  static constexpr const char* kLoadingScene = "Start";

  GoToMainScene() = default;
  // A copy starts a load of its own.
  GoToMainScene(const GoToMainScene& o) : Behaviour(o), animator(o.animator) {}

  engine::Handle<engine::Animator> animator;
  bool showEnd = false;
  bool canShow = false;

  // Called by the intro animation at its end.
  void OnShowEnd() { showEnd = true; }
  // The background load, once begun (null before).
  const engine::SceneLoadOperation* loadOperation() const { return async_.get(); }

  // The shortest decimal text that reads back as the same float ("0", "0.9").
  static std::string FormatProgress(float progress);

  void VisitFields(engine::FieldVisitor& v) override;
  void ListOperations(engine::OperationList& ops) override;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::Routine LoadScene();

  std::shared_ptr<engine::SceneLoadOperation> async_;
};

// Removes its own object when the object's hide animation ends (the main
// scene's cover that continues the intro's look).
class StartDummy : public engine::Behaviour {
  ENGINE_COMPONENT(StartDummy)
 public:
  void OnHideEnd();
  void ListOperations(engine::OperationList& ops) override;
};
