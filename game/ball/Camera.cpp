#include "game/ball/Camera.h"

void CameraController::Initialize() {}
void CameraController::OnNotification(Enums::EventName, engine::Object*,
                                      const NotificationParams&) {}
void CameraController::OnUpdate() {}
