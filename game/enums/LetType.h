/*
 * Defines the obstacle kinds with their name table, plus two enumerations that have no table here.
 * The table drives Enums::Name and Enums::Parse and, through the macro at the end, lets scene
 * files write a kind by name.
 */
#pragma once

#include "game/enums/EnumTable.h"

namespace Enums {

// Obstacle kinds; the names are also template resource names and scene tags.
enum class LetType : std::int32_t {
  Rectangle = 0,
  TwoCutBoxPainted = 1,
  CutBoxPainted = 2,
  TrianglePainted = 3,
  TrianglePaintedThree = 4,
  TrianglePaintedFive = 5,
  BoxPainted = 6,
  BoxPaintedFour = 7,
  PolygonPainted = 8,
  PolygonPaintedFour = 9,
  PolygonPaintedSix = 10,
  Box = 11,
  BoxOne = 12,
  CutBox = 13,
  Heart = 14,
  Star = 15,
  Triangle = 16,
  StarOne = 17,
  BoxOneMovement = 18,
  PolygonPaintedMovement = 19,
  BoxPaintedMovement = 20,
};

// The strings must match names outside the code, so renaming one also means renaming the template
// resource and the scene tag. StarOne, for example, gives "StarOne", while a number without an
// entry, such as 21, prints as "21".
template <>
struct EnumTable<LetType> {
  static constexpr std::array<std::pair<LetType, std::string_view>, 21> entries{{
      {LetType::Rectangle, "Rectangle"},
      {LetType::TwoCutBoxPainted, "TwoCutBoxPainted"},
      {LetType::CutBoxPainted, "CutBoxPainted"},
      {LetType::TrianglePainted, "TrianglePainted"},
      {LetType::TrianglePaintedThree, "TrianglePaintedThree"},
      {LetType::TrianglePaintedFive, "TrianglePaintedFive"},
      {LetType::BoxPainted, "BoxPainted"},
      {LetType::BoxPaintedFour, "BoxPaintedFour"},
      {LetType::PolygonPainted, "PolygonPainted"},
      {LetType::PolygonPaintedFour, "PolygonPaintedFour"},
      {LetType::PolygonPaintedSix, "PolygonPaintedSix"},
      {LetType::Box, "Box"},
      {LetType::BoxOne, "BoxOne"},
      {LetType::CutBox, "CutBox"},
      {LetType::Heart, "Heart"},
      {LetType::Star, "Star"},
      {LetType::Triangle, "Triangle"},
      {LetType::StarOne, "StarOne"},
      {LetType::BoxOneMovement, "BoxOneMovement"},
      {LetType::PolygonPaintedMovement, "PolygonPaintedMovement"},
      {LetType::BoxPaintedMovement, "BoxPaintedMovement"},
  }};
};

// Authoring vocabulary: level records name animations by string, and nothing
// converts to or from these two.
enum class AnimationName : std::int32_t {
  // The value is one less than the digit in the name: RectangleMove1 is 0 and RectangleMove8 is 7.
  RectangleMove1 = 0,
  RectangleMove2 = 1,
  RectangleMove3 = 2,
  RectangleMove4 = 3,
  RectangleMove5 = 4,
  RectangleMove6 = 5,
  RectangleMove7 = 6,
  RectangleMove8 = 7,
};

enum class MovementName : std::int32_t { LeftUp = 0, RightUp = 1 };

}  // namespace Enums

// Placed outside namespace Enums because it specialises a template of namespace engine.
GAME_ENUM_SCENE_NAMES(Enums::LetType)
