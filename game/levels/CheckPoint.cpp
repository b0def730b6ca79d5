#include "game/levels/CheckPoint.h"

void CheckPointView::Initialize() {}
void CheckPointController::Initialize() {}
void CheckPointController::OnNotification(Enums::EventName, engine::Object*,
                                          const NotificationParams&) {}
void CheckPointController::OnUpdate() {}
void CheckPointController::PlaceBestScore() {}
