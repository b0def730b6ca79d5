/*
 * Resets the game-wide state, then finds and initialises the ten child models, stopping at the
 * first one missing.
 */
#include "game/core/ApplicationModel.h"

#include "game/audio/Audio.h"
#include "game/ball/BallModel.h"
#include "game/ball/Blick.h"
#include "game/ball/Camera.h"
#include "game/core/ApplicationController.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelModel.h"
#include "game/levels/Pool.h"
#include "game/persistence/Save.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"

void ApplicationModel::Initialize() {
  // Not part of complete(): if the object is absent the handle stays empty, and
  // ApplicationController::Initialize reports it.
  startGame = engine::Engine::Get().world().Find("StartGame");
  // Set ahead of the children, so their initialisers can already read these starting values.
  LevelMode = true;
  score = 0;
  complete_ = FindAndInitialize(*this, ballModel, "BallModel") &&
              FindAndInitialize(*this, ballDestroyModel, "BallDestroyModel") &&
              FindAndInitialize(*this, canvasModel, "CanvasModel") &&
              FindAndInitialize(*this, cameraModel, "CameraModel") &&
              FindAndInitialize(*this, levelModel, "LevelModel") &&
              FindAndInitialize(*this, poolModel, "PoolModel") &&
              FindAndInitialize(*this, saveModel, "SaveModel") &&
              FindAndInitialize(*this, audioModel, "AudioModel") &&
              FindAndInitialize(*this, checkPointModel, "CheckPointModel") &&
              FindAndInitialize(*this, blickModel, "BlickModel");
  // Written after the children, so it overrides a value one of them may have put here.
  volume = true;
}
