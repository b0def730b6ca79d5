#pragma once

#include "game/enums/EnumTable.h"

namespace Enums {

// The side of the last tap.
enum class BallMove : std::int32_t { Right = 0, Left = 1 };

template <>
struct EnumTable<BallMove> {
  static constexpr std::array<std::pair<BallMove, std::string_view>, 2> entries{{
      {BallMove::Right, "Right"},
      {BallMove::Left, "Left"},
  }};
};

}  // namespace Enums

GAME_ENUM_SCENE_NAMES(Enums::BallMove)
