#pragma once

#include "engine/math/Vector.h"
#include "game/core/Element.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelSupport.h"

class LevelModel;

// Keeps the play field populated: spawns pending obstacles as they come into
// reach above the view and removes the lowest once it has fallen below it.
class LevelController : public Controller {
  ENGINE_COMPONENT(LevelController)
 public:
  LevelController() = default;
  // A copy is configured by its own Initialize; nothing of this one's run carries over.
  LevelController(const LevelController& o) : Controller(o) {}

  LevelModel* model = nullptr;
  engine::Vec3 cameraTransform{};
  engine::Vec3 screen{};

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  // As LevelConverter::SetLetComponents, but the object goes under the level view.
  bool SetLetComponents(engine::GameObject* obj, const LetData& data, std::string* error = nullptr);

 protected:
  void OnUpdate() override;

 private:
  void DestroySpawned();
  void Recolour(engine::GameObject* copy);
  // Level n's template as the converter prepared it, or null (looked up then).
  const engine::Template* PreparedTemplate(std::int32_t levelNumber);
  void SpawnStatic(float camY);
  void SpawnMoving();
  // Moving obstacles spawned by this controller, so the resets can clear them too.
  std::vector<engine::Handle<engine::GameObject>> spawnedMoving_;
  bool warnedNoColours_ = false;
  ReportOnce report_;
};

// The parent object of every spawned obstacle.
class LevelView : public View {
  ENGINE_COMPONENT(LevelView)
 public:
  void Initialize() override {}
};
