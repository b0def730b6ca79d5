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

  // Room kept in the lists from the start, more than a climb has pending at
  // once, so that stacking a level or spawning an obstacle mid-run does not
  // grow them (a larger need still grows them).
  static constexpr std::size_t kReservedRecords = 128;

  void Initialize() override;
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, colors); }
};
