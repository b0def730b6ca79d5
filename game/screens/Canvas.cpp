#include "game/screens/Canvas.h"

void CanvasModel::Initialize() {}
void CanvasView::Initialize() {}
void CanvasController::Initialize() {}
