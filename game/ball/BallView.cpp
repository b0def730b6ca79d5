#include "game/ball/BallView.h"

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody2D.h"
#include "game/ball/BallController.h"
#include "game/ball/BallModel.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/Notifications.h"

void BallView::Initialize() {
  rigbody = gameObject()->GetComponent<engine::RigidBody2D>();
  if (!rigbody) engine::Log::Error("BallView: no RigidBody2D on \"" + gameObject()->name() + "\"");
  engine::GameObject* levelEnd = engine::Engine::Get().world().Find("LevelEnd");
  levelEndAnimator = levelEnd ? levelEnd->GetComponent<engine::Animator>() : nullptr;
  if (!levelEndAnimator)
    engine::Log::Error("BallView: no active object \"LevelEnd\" with an animator");
}

void BallView::OnCollisionBegin(engine::GameObject& other) {
  Contact(other);
}
void BallView::OnTriggerBegin(engine::GameObject& other) {
  Contact(other);
}

void BallView::Contact(engine::GameObject& other) {
  // Only the touched object's own tag counts: an untagged child of a wall is deadly.
  if (other.CompareTag("Wall")) return;
  ::App* app = App();
  if (!app || !app->started()) return;
  // The finishing flight cannot end in a death: the level is already completed
  // and saved, and the screen's "Next" is the way on.
  if (BallModel* model = app->appModel->ballModel; model && model->levelCompleteFly) return;
  if (!app->appController->ballController) {
    report_.Error("BallView: no ball controller; a deadly contact is ignored");
    return;
  }
  Deliver(this, app->appController->ballController, 2, Enums::EventName::EndGame);
}
