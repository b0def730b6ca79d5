#pragma once

#include "engine/math/Vector.h"
#include "game/core/Element.h"
#include "game/core/ReportOnce.h"

class BallModel;
class BallView;
namespace engine {
class TrailRenderer;
}

// Tap input, the tap impulse, death, the level-complete flight, the reset, and
// the ball's per-frame step (squash, score, fall, completion, flight).
class BallController : public Controller {
  ENGINE_COMPONENT(BallController)
 public:
  engine::Handle<engine::GameObject> ball;
  BallModel* ballModel = nullptr;
  BallView* ballView = nullptr;
  engine::Vec3 prevPos{};

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION

  void SetTapMove();
  void StartOver();
  void ReadNextTap();

 protected:
  void OnUpdate() override;

 private:
  engine::TrailRenderer* Trail();
  // Whether start-up ran and found the ball (a missing ball is reported once).
  bool Ready();
  ReportOnce report_;
};
