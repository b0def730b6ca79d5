/*
 * Numbers the game events and gives each a printable name, which Deliver uses in its trace and
 * error text.
 */
#pragma once

#include "game/enums/EnumTable.h"

namespace Enums {

// The game events. The numbering is fixed; Continue, Skip and CrossUpdate keep
// their places although nothing raises them.
enum class EventName : std::int32_t {
  TapLeft = 0,
  TapRight = 1,
  StartGame = 2,
  EndGame = 3,
  LevelComplete = 4,
  GoMenu = 5,
  SetLevelMode = 6,
  SetInfinityMode = 7,
  NewBestScore = 8,
  TryContinue = 9,
  Continue = 10,
  Skip = 11,
  CrossUpdate = 12,
};

// Keep one entry per event and the array size in step: an entry too many does not compile, and one
// too few leaves a blank one that pairs value 0, TapLeft, with an empty name.
template <>
struct EnumTable<EventName> {
  static constexpr std::array<std::pair<EventName, std::string_view>, 13> entries{{
      {EventName::TapLeft, "TapLeft"},
      {EventName::TapRight, "TapRight"},
      {EventName::StartGame, "StartGame"},
      {EventName::EndGame, "EndGame"},
      {EventName::LevelComplete, "LevelComplete"},
      {EventName::GoMenu, "GoMenu"},
      {EventName::SetLevelMode, "SetLevelMode"},
      {EventName::SetInfinityMode, "SetInfinityMode"},
      {EventName::NewBestScore, "NewBestScore"},
      {EventName::TryContinue, "TryContinue"},
      {EventName::Continue, "Continue"},
      {EventName::Skip, "Skip"},
      {EventName::CrossUpdate, "CrossUpdate"},
  }};
};

}  // namespace Enums
