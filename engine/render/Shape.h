#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vector.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {

enum class ShapeKind : std::int32_t {
  Circle,
  Box,
  RoundedBox,
  Triangle,
  RegularPolygon,
  Star,
  Heart,
  Polygon
};

template <>
const EnumNames* EnumNamesOf<ShapeKind>();

// A vector shape, centred on the origin and spanning size (width, height) in the
// units of whoever draws it: world units for sprites, reference pixels for UI.
struct Shape {
  ShapeKind kind = ShapeKind::Box;
  Vec2 size{1, 1};
  std::int32_t sides = 6;      // RegularPolygon
  std::int32_t points = 5;     // Star
  float innerRatio = 0.5f;     // Star: inner radius over outer radius
  float cornerRadius = 0.15f;  // RoundedBox: radius as a fraction of the smaller side
  std::vector<Vec2> vertices;  // Polygon: outline in units of size (-0.5..0.5), any simple polygon

  void VisitFields(FieldVisitor& v) {
    ENGINE_FIELD(v, kind);
    ENGINE_FIELD(v, size);
    ENGINE_FIELD(v, sides);
    ENGINE_FIELD(v, points);
    ENGINE_FIELD(v, innerRatio);
    ENGINE_FIELD(v, cornerRadius);
    ENGINE_FIELD(v, vertices);
  }

  // Triangles of the filled shape in its local coordinates: every three indices
  // into points make one triangle.
  void Tessellate(std::vector<Vec2>& points, std::vector<std::uint32_t>& indices) const;
};

// A shape stored as a resource ("Sprites/VolumeOn"): the game's sprites.
class SpriteAsset final : public Asset {
 public:
  static constexpr std::string_view kExtension = ".json";
  static std::shared_ptr<SpriteAsset> LoadFromFile(const std::filesystem::path& file,
                                                   std::string& error);
  Shape shape;
};

}  // namespace engine
