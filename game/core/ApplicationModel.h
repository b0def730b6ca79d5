#pragma once

#include "game/core/Element.h"

class BallModel;
class BallDestroyModel;
class CanvasModel;
class CameraModel;
class LevelModel;
class PoolModel;
class SaveModel;
class AudioModel;
class CheckPointModel;
class BlickModel;

// The model composite and the game-wide state.
class ApplicationModel : public Model {
  ENGINE_COMPONENT(ApplicationModel)
 public:
  BallModel* ballModel = nullptr;
  BallDestroyModel* ballDestroyModel = nullptr;
  CanvasModel* canvasModel = nullptr;
  CameraModel* cameraModel = nullptr;
  LevelModel* levelModel = nullptr;
  PoolModel* poolModel = nullptr;
  SaveModel* saveModel = nullptr;
  AudioModel* audioModel = nullptr;
  CheckPointModel* checkPointModel = nullptr;
  BlickModel* blickModel = nullptr;
  engine::Handle<engine::GameObject> startGame;
  bool LevelMode = true;
  std::int32_t score = 0;
  bool volume = true;

  void Initialize() override;
  // Whether every child was found (a missing one is logged by name).
  bool complete() const { return complete_; }

 private:
  bool complete_ = false;
};
