#pragma once

#include "game/enums/EnumTable.h"

namespace Enums {

// Clip names; each value's name is also its clip's resource name.
enum class Audio : std::int32_t {
  Back = 0,
  EndGame = 1,
  InGame = 2,
  InGameInfinity = 3,
  NewScore = 4,
  Play = 5,
  Menu = 6,
};

template <>
struct EnumTable<Audio> {
  static constexpr std::array<std::pair<Audio, std::string_view>, 7> entries{{
      {Audio::Back, "Back"},
      {Audio::EndGame, "EndGame"},
      {Audio::InGame, "InGame"},
      {Audio::InGameInfinity, "InGameInfinity"},
      {Audio::NewScore, "NewScore"},
      {Audio::Play, "Play"},
      {Audio::Menu, "Menu"},
  }};
};

}  // namespace Enums

GAME_ENUM_SCENE_NAMES(Enums::Audio)
