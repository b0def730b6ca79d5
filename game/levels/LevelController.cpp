#include "game/levels/LevelController.h"

void LevelController::Initialize() {}
void LevelController::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {
}
bool LevelController::SetLetComponents(engine::GameObject*, const LetData&, std::string* error) {
  if (error) *error = "not available yet";
  return false;
}
void LevelController::OnUpdate() {}
void LevelController::DestroySpawned() {}
void LevelController::Recolour(engine::GameObject*) {}
