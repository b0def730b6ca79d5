#pragma once

#include "game/core/Element.h"

class BallController;
class BallDestroyController;
class CanvasController;
class CameraController;
class LevelController;
class PoolController;
class LevelConverter;
class SaveController;
class AudioController;
class CheckPointController;
class BlickController;
class LevelCompleteController;

// The controller composite: switches the effect objects with the mode, asks for
// an interstitial on the switch to Infinity, keeps the sphere ahead of the ball.
class ApplicationController : public Controller {
  ENGINE_COMPONENT(ApplicationController)
 public:
  BallController* ballController = nullptr;
  BallDestroyController* ballDestroyController = nullptr;
  CanvasController* canvasController = nullptr;
  CameraController* cameraController = nullptr;
  LevelController* levelController = nullptr;
  PoolController* poolController = nullptr;
  LevelConverter* levelConverter = nullptr;
  SaveController* saveController = nullptr;
  AudioController* audioController = nullptr;
  CheckPointController* checkPointController = nullptr;
  BlickController* blickController = nullptr;
  LevelCompleteController* levelCompleteController = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  bool complete() const { return complete_; }

 protected:
  void OnUpdate() override;

 private:
  void PlaceElectricity(std::int32_t minY, std::int32_t maxYExclusive);
  bool complete_ = false;
};

// Finds the first T on owner or below it (active objects), stores it and
// initialises it at once; a missing child is reported by name.
template <class T>
bool FindAndInitialize(engine::Component& owner, T*& field, const char* what) {
  field = owner.gameObject()->GetComponentInChildren<T>();
  if (!field) {
    engine::Log::Error(std::string(owner.TypeName()) + ": no " + what + " below \"" +
                       owner.gameObject()->name() + "\"; the game cannot start");
    return false;
  }
  field->Initialize();
  return true;
}
