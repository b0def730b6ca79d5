#pragma once

#include "game/core/Element.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelSupport.h"

namespace engine {
class RigidBody2D;
}

// A physics-driven obstacle: launched once with its authored force, torque and
// gravity scale, then left to physics; removes itself below the view (loops in preview).
class Movement : public Controller {
  ENGINE_COMPONENT(Movement)
 public:
  DataMovement dataMovement;
  engine::Handle<engine::RigidBody2D> rigBody;

  void Initialize() override {}
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) override {}
  GAME_NO_LATE_NOTIFICATION
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, dataMovement); }
  void Launch();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void PutBack();
  ReportOnce report_;
};
