#pragma once

#include "engine/math/Color.h"
#include "game/core/Element.h"
#include "game/levels/LevelData.h"

// Turns level templates into pending obstacle records (Level mode: one numbered
// level; Infinity mode: random levels stacked as the score grows), and carries
// the level authoring commands.
class LevelConverter : public Controller {
  ENGINE_COMPONENT(LevelConverter)
 public:
  // --- play ---
  std::int32_t levelNumber = 1;
  engine::Handle<engine::GameObject> levelModel;
  engine::Handle<engine::GameObject> poolModel;
  engine::Handle<engine::GameObject> Level;
  engine::Handle<engine::GameObject> Pool;
  bool showLevel = false;
  // --- authoring ---
  std::vector<std::string> levelJSON;
  Lets lets;
  Enums::LetType letType = Enums::LetType::Rectangle;
  engine::Color color{1, 1, 1, 1};
  engine::Color colorLevel{1, 1, 1, 1};
  engine::Handle<engine::GameObject> levelRef;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION

  // False, with an error logged, when the template cannot be loaded; the lists are then unchanged.
  bool LoadLevel();
  bool LoadInfinityLevel();

  // Authoring commands. Each returns false with error set when it fails.
  bool SetLevel(std::string* error = nullptr);
  bool SetLevelInfo(const std::string& levelInfo, std::string* error = nullptr);
  std::optional<std::string> LoadLevelInfo(std::string* error = nullptr);
  bool SpawnLevel(std::string* error = nullptr);
  bool SetLetComponents(engine::GameObject* obj, const LetData& data, std::string* error = nullptr);
  bool Spawn(std::string* error = nullptr);
  void SetColor();
  void PullLevels();
  // The level text file written by SetLevelInfo ("Assets/Resources/Levels.txt" under the content
  // root). It is replaced whole through a temporary file, so a failed write keeps the previous
  // file (the list in memory keeps the new entry).
  std::filesystem::path LevelTextFile() const;

  void VisitFields(engine::FieldVisitor& v) override;

 private:
  engine::Handle<engine::GameObject> RectangeGO;
};
