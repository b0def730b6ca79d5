/*
 * Places an obstacle at its authored position and launches it on start, then compares its height
 * with the bottom of the view on each update. An obstacle that has fallen out is launched again in
 * preview and destroyed in play. OnStart and PutBack share Launch, so a preview loop repeats the
 * first push.
 */
#include "game/levels/Movement.h"

#include "engine/physics/RigidBody2D.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationView.h"
#include "game/levels/LevelConverter.h"

void Movement::Launch() {
  engine::RigidBody2D* body = rigBody.get();
  if (!body) {
    report_.Error("Movement on \"" + gameObject()->name() +
                  "\": no RigidBody2D; the obstacle is not launched");
    return;
  }
  engine::Vec2 f = dataMovement.force;
  const float len = f.Length();
  // Only the direction of force counts; power gives the strength. Force (3, 4) with power 100
  // becomes (0.6, 0.8) and a push of (60, 80). A near-zero force gives no push instead of a
  // division by zero.
  f = len > 0.00001f ? f / len : engine::Vec2{0, 0};
  body->AddForce(f * static_cast<float>(dataMovement.power), engine::ForceMode::Force);
  body->AddTorque(static_cast<float>(dataMovement.torque), engine::ForceMode::Force);
  body->SetGravityScale(dataMovement.grafity);
}

void Movement::OnStart() {
  rigBody = gameObject()->GetComponent<engine::RigidBody2D>();
  transform().SetPosition({dataMovement.pos.x, dataMovement.pos.y, 0});
  Launch();
}

void Movement::PutBack() {
  transform().SetPosition({dataMovement.pos.x, dataMovement.pos.y, 0});
  // Forces add to the motion a body has, so the speed and spin of the fall are cleared before
  // Launch.
  if (engine::RigidBody2D* body = rigBody.get()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  transform().SetRotation(engine::Quat::FromEulerZ(0));
  Launch();
}

void Movement::OnUpdate() {
  ::App* app = App();
  CameraView* cam = app && app->appView ? app->appView->cameraView : nullptr;
  if (!cam) {
    report_.Error("Movement on \"" + gameObject()->name() +
                  "\": no root with a CameraView; the obstacle stays");
    return;
  }
  // With the camera at y 10 and screen.y 5, bottom is 5: preview restarts the obstacle at 5 or
  // lower, play destroys it below 3.
  const float bottom = cam->transform().position().y - app->screen.y;
  const float y = transform().position().y;
  LevelConverter* converter = app->appController ? app->appController->levelConverter : nullptr;
  if (converter && converter->showLevel) {
    // Preview: loop the obstacle so the author can watch it again and again.
    rigBody = gameObject()->GetComponent<engine::RigidBody2D>();
    if (y <= bottom) PutBack();
  } else if (y < bottom - 2) {
    engine::Engine::Get().world().Destroy(gameObject());
  }
}
