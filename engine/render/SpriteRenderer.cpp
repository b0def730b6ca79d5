/*
 * Serves a renderer's triangles from a cache, rebuilt when the active shape differs from the copy
 * it was made from, and applies animated colours.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {
// Two Stars that differ only in sides count as equal here. If Tessellate comes to read another
// field for a kind, compare it too, or stale triangles stay in use.
bool SameShape(const Shape& a, const Shape& b) {
  if (a.kind != b.kind || !(a.size == b.size)) return false;
  switch (a.kind) {
    case ShapeKind::RegularPolygon:
      return a.sides == b.sides;
    case ShapeKind::Star:
      return a.points == b.points && a.innerRatio == b.innerRatio;
    case ShapeKind::RoundedBox:
      return a.cornerRadius == b.cornerRadius;
    case ShapeKind::Polygon:
      return a.vertices == b.vertices;
    default:
      return true;
  }
}
}  // namespace

bool ReadAnimatedColor(std::span<const float> value, Color& out) {
  if (value.size() < 3) return false;
  // With three values, out keeps the alpha it had.
  out = {value[0], value[1], value[2], value.size() >= 4 ? value[3] : out.a};
  return true;
}

bool SpriteRenderer::SetAnimatedProperty(std::string_view property, std::span<const float> value) {
  if (property == "color") return ReadAnimatedColor(value, color_);
  return false;
}

void SpriteRenderer::Triangles(const std::vector<Vec2>*& points,
                               const std::vector<std::uint32_t>*& indices) const {
  const Shape& s = activeShape();
  if (!cacheValid_ || !SameShape(s, cachedShape_)) {
    s.Tessellate(points_, indices_);
    cachedShape_ = s;
    cacheValid_ = true;
  }
  // The caller borrows the cache's own vectors; a later rebuild changes their contents.
  points = &points_;
  indices = &indices_;
}

}  // namespace engine
