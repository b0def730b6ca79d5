/*
 * Lets the camera follow the ball: the model holds a flag for whether following is on, the view
 * supplies the transform, and the controller combines them each frame. StartGame sets the flag,
 * and EndGame clears it and returns the camera to its start.
 */
#pragma once

#include "game/core/Element.h"
#include "game/core/ReportOnce.h"

// Camera follow: climbs with the ball during a run, never down or sideways.
class CameraModel : public Model {
  ENGINE_COMPONENT(CameraModel)
 public:
  // While false the camera stays where it is, whatever the ball does.
  bool move = false;
  void Initialize() override { move = false; }
};

class CameraView : public View {
  ENGINE_COMPONENT(CameraView)
 public:
  void Initialize() override {}
};

class CameraController : public Controller {
  ENGINE_COMPONENT(CameraController)
 public:
  CameraView* view = nullptr;
  CameraModel* model = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION

 protected:
  void OnUpdate() override;

 private:
  ReportOnce report_;
};
