#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/FieldVisitor.h"
#include "game/enums/LetType.h"

// One static obstacle of a level. Field order is the key order of the level text.
struct LetData {
  Enums::LetType type = Enums::LetType::Rectangle;
  engine::Vec3 pos{};
  // Left zero in records built from templates (level text only).
  engine::Quat rot{0, 0, 0, 0};
  engine::Vec3 scale{};
  std::string animatorController;
  engine::Color color{0, 0, 0, 0};
  std::int32_t index = 0;
  std::int32_t levelNum = 0;

  void VisitFields(engine::FieldVisitor& v) {
    ENGINE_FIELD(v, type);
    ENGINE_FIELD(v, pos);
    ENGINE_FIELD(v, rot);
    ENGINE_FIELD(v, scale);
    ENGINE_FIELD(v, animatorController);
    ENGINE_FIELD(v, color);
    ENGINE_FIELD(v, index);
    ENGINE_FIELD(v, levelNum);
  }
};

// The root of the level text.
struct Lets {
  std::vector<LetData> letDataList;
  void VisitFields(engine::FieldVisitor& v) { ENGINE_FIELD(v, letDataList); }
};

// One physics-driven obstacle: authored launch data plus the streamer's bookkeeping.
struct DataMovement {
  engine::Vec2 force{};
  engine::Vec2 pos{};
  std::int32_t power = 0;
  float grafity = 0;
  std::int32_t torque = 0;
  std::int32_t index = 0;
  bool spawn = false;
  std::int32_t levelNum = 0;

  // Only the authored fields are configurable; the bookkeeping stays hidden.
  void VisitFields(engine::FieldVisitor& v) {
    ENGINE_FIELD(v, force);
    ENGINE_FIELD(v, pos);
    ENGINE_FIELD(v, power);
    ENGINE_FIELD(v, grafity);
    ENGINE_FIELD(v, torque);
  }
};

// Stable sort on pos.y, lowest first.
void SortByHeight(std::vector<LetData>& list);
void SortByHeight(std::vector<DataMovement>& list);
