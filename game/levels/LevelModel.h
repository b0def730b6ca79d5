#pragma once

#include "engine/math/Color.h"
#include "game/core/Element.h"
#include "game/levels/LevelData.h"

// Live obstacles and the pending level data that connect loading and streaming.
class LevelModel : public Model {
  ENGINE_COMPONENT(LevelModel)
 public:
  std::vector<engine::Handle<engine::GameObject>> lets;
  std::vector<LetData> levelLetsData;
  std::vector<DataMovement> movementLets;
  std::vector<engine::Color> colors;
  std::int32_t index = 0;

  void Initialize() override;
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, colors); }
};
