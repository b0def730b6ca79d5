#include "game/levels/LevelConverter.h"

void LevelConverter::Initialize() {}
void LevelConverter::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {}
bool LevelConverter::LoadLevel() {
  return false;
}
bool LevelConverter::LoadInfinityLevel() {
  return false;
}
static bool NotYet(std::string* error) {
  if (error) *error = "not available yet";
  return false;
}
bool LevelConverter::SetLevel(std::string* error) {
  return NotYet(error);
}
bool LevelConverter::SetLevelInfo(const std::string&, std::string* error) {
  return NotYet(error);
}
std::optional<std::string> LevelConverter::LoadLevelInfo(std::string* error) {
  NotYet(error);
  return std::nullopt;
}
bool LevelConverter::SpawnLevel(std::string* error) {
  return NotYet(error);
}
bool LevelConverter::SetLetComponents(engine::GameObject*, const LetData&, std::string* error) {
  return NotYet(error);
}
bool LevelConverter::Spawn(std::string* error) {
  return NotYet(error);
}
void LevelConverter::SetColor() {}
void LevelConverter::PullLevels() {}
std::filesystem::path LevelConverter::LevelTextFile() const {
  return {};
}
void LevelConverter::VisitFields(engine::FieldVisitor&) {}
