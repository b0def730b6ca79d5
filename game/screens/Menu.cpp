#include "game/screens/Menu.h"

void MenuView::Initialize() {}

void MenuController::Initialize() {}
void MenuController::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {}
void MenuController::StartGame() {}
void MenuController::ChangeMode() {}
void MenuController::Change() {}
void MenuController::VolumeTrigger() {}
void MenuController::RateApp() {}
void MenuController::ListOperations(engine::OperationList& ops) {
  ops.Add("StartGame", [this] { StartGame(); });
  ops.Add("ChangeMode", [this] { ChangeMode(); });
  ops.Add("VolumeTrigger", [this] { VolumeTrigger(); });
  ops.Add("RateApp", [this] { RateApp(); });
}
void MenuController::OnUpdate() {}
void MenuController::SwitchMode(bool) {}
void MenuController::ClearTrail() {}

void StartGame::Change() {}
