#include "game/screens/LevelComplete.h"

void LevelCompleteView::Initialize() {}
void LevelCompleteController::Initialize() {}
void LevelCompleteController::OnNotification(Enums::EventName, engine::Object*,
                                             const NotificationParams&) {}
void LevelCompleteController::GoMenu() {}
void SkipView::Initialize() {}
