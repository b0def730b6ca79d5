#include "game/ball/Camera.h"

#include "engine/render/SmoothMotion.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"

namespace {
// The camera stands at x = 0 and this depth; it only ever moves along y.
constexpr float kCameraZ = -10;
}  // namespace

void CameraController::Initialize() {
  ::App* app = App();
  view = app && app->appView ? app->appView->cameraView : nullptr;
  model = app && app->appModel ? app->appModel->cameraModel : nullptr;
  if (!view || !model)
    report_.Error("CameraController: no camera view or camera model in the composites");
}

void CameraController::OnNotification(Enums::EventName eventName, engine::Object*,
                                      const NotificationParams&) {
  if (!view || !model) return;
  switch (eventName) {
    case Enums::EventName::StartGame:
      model->move = true;
      break;
    case Enums::EventName::EndGame:
      model->move = false;
      view->transform().SetPosition({0, 0, kCameraZ});
      // Back at the start at once, not slid there over a frame.
      if (auto* smooth = view->gameObject()->GetComponent<engine::SmoothMotion>()) smooth->Jump();
      break;
    default:
      break;
  }
}

void CameraController::OnUpdate() {
  ::App* app = App();
  if (!app || !app->started()) return;
  if (!view || !model || !app->appView->ballView) {
    report_.Error("CameraController: not initialised; the camera does not follow");
    return;
  }
  // Keeps the ball one unit above the middle of the view; never down.
  const float target = app->appView->ballView->transform().position().y - 1;
  if (view->transform().position().y < target && model->move)
    view->transform().SetPosition({0, target, kCameraZ});
}
