#include "game/screens/BallDestroy.h"

void BallDestroyView::Initialize() {}
void BallDestroyController::Initialize() {}
void BallDestroyController::OnInitialNotification(Enums::EventName, engine::Object*,
                                                  const NotificationParams&) {}
void BallDestroyController::OnNotification(Enums::EventName, engine::Object*,
                                           const NotificationParams&) {}
void BallDestroyController::GameOver() {}
engine::Routine BallDestroyController::EndGame() {
  co_return;
}
engine::Routine BallDestroyController::GameOverCor() {
  co_return;
}
engine::GameObject* BallDestroyController::Particle() const {
  return nullptr;
}
