#include "game/persistence/Save.h"

void SaveController::Initialize() {}
void SaveController::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {}
void SaveController::RewriteSave() {}
void SaveController::SaveBeforeQuit() {}
bool SaveController::ParseRecord(const std::string&, SaveModel::SaveObject&, std::string&) {
  return false;
}
void SaveController::StoreBestScore() {}
