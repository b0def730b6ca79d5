/*
 * Holds the ball state that BallController changes on events and reads in its frame step, and that
 * BallView consults before a deadly contact.
 */
#pragma once

#include "game/core/Element.h"
#include "game/enums/BallMove.h"

// The ball's state.
class BallModel : public Model {
  ENGINE_COMPONENT(BallModel)
 public:
  Enums::BallMove move = Enums::BallMove::Right;
  std::int32_t forceTap = 8;
  float power = 35;
  bool endGame = false;
  bool levelCompleteFly = false;
  bool levelComplActive = false;

  void Initialize() override;
  void VisitFields(engine::FieldVisitor& v) override;
};
