#include "game/screens/GameUI.h"

void GameUIView::Initialize() {}
engine::GameObject* GameUIView::InMenu() const {
  return nullptr;
}
engine::GameObject* GameUIView::InfinityGroup() const {
  return nullptr;
}

void TimerContinue::Initialize() {}
void TimerContinue::StartOver() {}

void GameUIController::Initialize() {}
void GameUIController::OnNotification(Enums::EventName, engine::Object*,
                                      const NotificationParams&) {}
void GameUIController::TryContinue() {}
void GameUIController::OnUpdate() {}
