#pragma once

#include "engine/math/Vector.h"
#include "game/core/Element.h"
#include "game/levels/LevelData.h"

class LevelModel;

// Keeps the play field populated: spawns pending obstacles as they come into
// reach above the view and removes the lowest once it has fallen below it.
class LevelController : public Controller {
  ENGINE_COMPONENT(LevelController)
 public:
  LevelModel* model = nullptr;
  engine::Vec3 cameraTransform{};
  engine::Vec3 screen{};

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target, const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  // As LevelConverter::SetLetComponents, but the object goes under the level view.
  bool SetLetComponents(engine::GameObject* obj, const LetData& data, std::string* error = nullptr);

 protected:
  void OnUpdate() override;

 private:
  void DestroySpawned();
  void Recolour(engine::GameObject* copy);
  bool warnedNoColours_ = false;
};

// The parent object of every spawned obstacle.
class LevelView : public View {
  ENGINE_COMPONENT(LevelView)
 public:
  void Initialize() override {}
};
