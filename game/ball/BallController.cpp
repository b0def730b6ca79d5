#include "game/ball/BallController.h"

void BallController::Initialize() {}
void BallController::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {}
void BallController::SetTapMove() {}
void BallController::StartOver() {}
void BallController::ReadNextTap() {}
void BallController::OnUpdate() {}
engine::TrailRenderer* BallController::Trail() const {
  return nullptr;
}
