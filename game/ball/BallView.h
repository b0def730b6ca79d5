#pragma once

#include "game/core/Element.h"
#include "game/core/ReportOnce.h"

namespace engine {
class RigidBody2D;
class Animator;
}  // namespace engine

// The ball's rigid body and the level-end animator; turns deadly contacts into EndGame.
class BallView : public View {
  ENGINE_COMPONENT(BallView)
 public:
  engine::Handle<engine::RigidBody2D> rigbody;
  engine::Handle<engine::Animator> levelEndAnimator;

  void Initialize() override;
  void OnCollisionBegin(engine::GameObject& other) override;
  void OnTriggerBegin(engine::GameObject& other) override;

 private:
  void Contact(engine::GameObject& other);
  ReportOnce report_;
};
