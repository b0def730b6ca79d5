/*
 * Sets the ball's starting values and hands its fields to a visitor; endGame and levelCompleteFly
 * are not reset here but in BallController::StartOver.
 */
#include "game/ball/BallModel.h"

void BallModel::Initialize() {
  move = Enums::BallMove::Right;
  forceTap = 8;
  power = 35;
  levelComplActive = false;
}

void BallModel::VisitFields(engine::FieldVisitor& v) {
  ENGINE_FIELD(v, move);
  ENGINE_FIELD(v, forceTap);
  ENGINE_FIELD(v, power);
  ENGINE_FIELD(v, endGame);
  ENGINE_FIELD(v, levelCompleteFly);
  ENGINE_FIELD(v, levelComplActive);
}
