#pragma once

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "game/core/Element.h"
#include "game/levels/LevelData.h"

// Turns level templates into pending obstacle records (Level mode: one numbered
// level; Infinity mode: random levels stacked as the score grows), and carries
// the level authoring commands.
namespace engine {
class Template;
}
class Movement;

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
  // The template of level n as prepared when the scene loaded, while the
  // resource cache still gives that one; null otherwise (load it then).
  const engine::Template* PreparedTemplate(std::int32_t levelNumber) const;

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
  // A level template's children in order, with the Movement of those that
  // move and their local positions: prepared when the scene loads, so that
  // stacking a level in the middle of a climb reads one short list instead of
  // every child of the template. The loads below are the only code that moves
  // a template's children, and they keep the positions here as they do so.
  struct Outline {
    std::shared_ptr<engine::Template> source;
    std::uint64_t generation = 0;  // the resource cache's when source was loaded
    struct Part {
      engine::GameObject* child;
      Movement* mover;  // null for a static obstacle
      engine::Vec3 local;
      engine::Vec2 start;  // a mover's authored start (its dataMovement.pos)
    };
    std::vector<Part> parts;
  };
  Outline& OutlineOf(std::int32_t levelNumber, const std::shared_ptr<engine::Template>& tmpl);
  // Whether OutlineOf would give level n's outline unchanged for the template
  // a load gives now.
  bool Prepared(std::int32_t levelNumber) const;
  void PrepareOutlines();

  engine::Handle<engine::GameObject> RectangeGO;
  std::vector<Outline> outlines_;  // by level number - 1
};
