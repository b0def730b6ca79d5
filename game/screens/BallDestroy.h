#pragma once

#include "game/core/Element.h"
#include "game/core/ReportOnce.h"

namespace engine {
class RigidBody2D;
}

// The burst of the ball, the pause before the try-continue offer, and game over.
class BallDestroyModel : public Model {
  ENGINE_COMPONENT(BallDestroyModel)
 public:
  bool tryContinue = true;
  void Initialize() override { tryContinue = true; }
};

class BallDestroyView : public View {
  ENGINE_COMPONENT(BallDestroyView)
 public:
  // One list per group (direct child of the shatter object) of its pieces' bodies.
  std::vector<std::vector<engine::Handle<engine::RigidBody2D>>> rigbodys;
  void Initialize() override;

 private:
  ReportOnce report_;
};

class BallDestroyController : public Controller {
  ENGINE_COMPONENT(BallDestroyController)
 public:
  BallDestroyView* view = nullptr;
  BallDestroyModel* model = nullptr;

  void Initialize() override;
  void OnInitialNotification(Enums::EventName eventName, engine::Object* target,
                             const NotificationParams& paramsData) override;
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  void GameOver();
  // Whether a death sequence is between the death and the end of game over.
  bool pending() const { return pendingState_.value; }

 private:
  engine::Routine EndGame();
  engine::Routine GameOverCor();
  engine::GameObject* Particle();
  void Shatter();
  // Runtime state: a copy starts with no death pending.
  struct Pending {
    Pending() = default;
    Pending(const Pending&) {}
    Pending& operator=(const Pending&) { return *this; }
    bool value = false;
  };
  Pending pendingState_;
  ReportOnce report_;
};
