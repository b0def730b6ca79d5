#include "game/ball/BallModel.h"

void BallModel::Initialize() {}
void BallModel::VisitFields(engine::FieldVisitor&) {}
