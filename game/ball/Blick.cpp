#include "game/ball/Blick.h"

void BlickView::Initialize() {}
void BlickController::Initialize() {}
void BlickController::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {
}
void BlickController::BlickSet(engine::GameObject*, engine::Vec2, engine::Vec2) {}
