/*
 * Turns a shape description into a point list and a triangle index list, and loads such
 * descriptions from JSON files into sprite assets. Tessellate builds an outline scaled to the
 * shape's size, then hands it to one of three triangulators: a strip for convex outlines, a fan
 * for stars, ear clipping for hearts and free polygons. Box and triangle are written out directly.
 * Loading reads, parses, fills the fields and then checks them, stopping at the first failure.
 * That check runs only on load, so Tessellate has guards of its own for shapes filled in
 * elsewhere.
 */
#include "engine/render/Shape.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/BoundedRead.h"
#include "engine/scene/JsonFields.h"

namespace engine {

// Pairs each enumerator with its name by value, not by position. A new kind needs an entry here
// and a case in Tessellate, and the upper bound in CheckShape must move if the new kind becomes
// the last one.
template <>
const EnumNames* EnumNamesOf<ShapeKind>() {
  static const EnumNames names{
      {{static_cast<std::int32_t>(ShapeKind::Circle), "Circle"},
       {static_cast<std::int32_t>(ShapeKind::Box), "Box"},
       {static_cast<std::int32_t>(ShapeKind::RoundedBox), "RoundedBox"},
       {static_cast<std::int32_t>(ShapeKind::Triangle), "Triangle"},
       {static_cast<std::int32_t>(ShapeKind::RegularPolygon), "RegularPolygon"},
       {static_cast<std::int32_t>(ShapeKind::Star), "Star"},
       {static_cast<std::int32_t>(ShapeKind::Heart), "Heart"},
       {static_cast<std::int32_t>(ShapeKind::Polygon), "Polygon"}}};
  return &names;
}

namespace {

constexpr float kPi = 3.14159265358979323846f;
// An outline of n points gives n-2 triangles in Strip, so a circle costs 46.
constexpr int kCircleSegments = 48;
// Steps per quarter turn. Both ends are included, so each corner has 9 points and a rounded box
// 36.
constexpr int kCornerSegments = 8;
// Keep this a multiple of 4: the curve is widest at the quarter turns, and HeartOutline fills the
// width only if samples land there.
constexpr int kHeartSegments = 64;

// Twice the signed area of triangle o, a, b: positive when the path turns counter-clockwise with y
// up, zero when the points are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for a counter-clockwise outline. It adds up in double because large
// products of opposite sign nearly cancel when the outline lies far from the origin.
float SignedArea(const std::vector<Vec2>& p) {
  double sum = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(sum * 0.5);
}

// A fan around a centre, for outlines that are visible from it (stars): one
// extra point, and every triangle has the outline's winding.
void Fan(Vec2 centre, const std::vector<Vec2>& outline, std::vector<Vec2>& points,
         std::vector<std::uint32_t>& indices) {
  const auto n = static_cast<std::uint32_t>(outline.size());
  if (n < 3) return;
  points.push_back(centre);
  points.insert(points.end(), outline.begin(), outline.end());
  for (std::uint32_t i = 0; i < n; ++i) {
    // Indices count from 0 with no base offset, so points must be empty on entry, as it is after
    // Tessellate clears it.
    indices.push_back(0);
    indices.push_back(1 + i);
    indices.push_back(1 + (i + 1) % n);
  }
}

// A convex outline as a zigzag strip from its first point (0, 1, n-1, 2, n-2,
// ...): n-2 triangles that each span the shape, rather than n thin slivers
// from the centre, which a scanline rasteriser pays for row by row. Every
// other triangle is flipped to keep one winding.
void Strip(const std::vector<Vec2>& outline, std::vector<Vec2>& points,
           std::vector<std::uint32_t>& indices) {
  const auto n = static_cast<std::uint32_t>(outline.size());
  if (n < 3) return;
  const auto base = static_cast<std::uint32_t>(points.size());
  points.insert(points.end(), outline.begin(), outline.end());
  std::vector<std::uint32_t> order;
  order.reserve(n);
  order.push_back(0);
  // Takes one point from each end in turn until they meet. For n = 6 the order is 0, 1, 5, 2, 4,
  // 3, giving triangles (0,1,5), (5,1,2), (5,2,4) and (4,2,3).
  for (std::uint32_t lo = 1, hi = n - 1; lo <= hi;) {
    order.push_back(lo++);
    if (lo <= hi) order.push_back(hi--);
  }
  for (std::size_t i = 0; i + 2 < order.size(); ++i) {
    const std::uint32_t a = order[i], b = order[i + 1], c = order[i + 2];
    if (i % 2 == 0)
      indices.insert(indices.end(), {base + a, base + b, base + c});
    else
      indices.insert(indices.end(), {base + b, base + a, base + c});
  }
}

// Inclusive point-in-triangle test for a counter-clockwise triangle.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
  // The tolerance makes points on an edge, or just outside it, count as inside, so EarClip won't
  // cut an ear whose edge runs through another corner.
  return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

// Ear clipping of a simple polygon of either winding. O(n^2), which is plenty
// for authored outlines of a few dozen points.
void EarClip(const std::vector<Vec2>& outline, std::vector<Vec2>& points,
             std::vector<std::uint32_t>& indices) {
  const std::size_t n = outline.size();
  if (n < 3) return;
  const auto base = static_cast<std::uint32_t>(points.size());
  points.insert(points.end(), outline.begin(), outline.end());

  // The ring holds the outline indices not yet clipped. Only the ring is reversed for clockwise
  // input; the points stay in their given order, so indices still refer to them directly.
  std::vector<std::uint32_t> ring(n);
  for (std::size_t i = 0; i < n; ++i) ring[i] = static_cast<std::uint32_t>(i);
  if (SignedArea(outline) < 0) std::reverse(ring.begin(), ring.end());

  // Tolerance relative to the outline's extent, so tiny and huge shapes clip alike.
  float extent = 0;
  for (Vec2 p : outline) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  // Cross yields an area, so the tolerance grows with the square of the extent: an extent of 100
  // gives 0.001. The floor keeps it above zero when all points sit at the origin.
  const float eps = std::max(extent * extent, 1e-12f) * 1e-7f;

  auto at = [&](std::uint32_t i) { return outline[i]; };
  // Each pass removes exactly one point or leaves through the fallback below, so the loop ends.
  // The search restarts at the front of the ring because a removal changes the neighbours'
  // corners.
  while (ring.size() > 3) {
    const std::size_t m = ring.size();
    bool clipped = false;
    for (std::size_t i = 0; i < m && !clipped; ++i) {
      const std::uint32_t ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
      const Vec2 a = at(ia), b = at(ib), c = at(ic);
      const float turn = Cross(a, b, c);
      if (std::fabs(turn) <= eps) {
        // A collinear (or repeated) point adds no area: drop it.
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        break;
      }
      if (turn < 0) continue;  // reflex corner
      bool empty = true;
      for (std::size_t k = 0; k < m && empty; ++k) {
        const std::uint32_t ik = ring[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        const Vec2 p = at(ik);
        // A point in the same place as a corner, as where an outline touches itself, must not
        // block the ear; the inclusive test would otherwise count it as inside.
        if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y))
          continue;
        if (InTriangle(p, a, b, c, eps)) empty = false;
      }
      if (!empty) continue;
      indices.push_back(base + ia);
      indices.push_back(base + ib);
      indices.push_back(base + ic);
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) {
      // Not a simple polygon (self-crossing): fan what is left rather than
      // loop forever; the result is wrong only where the input was.
      for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        indices.push_back(base + ring[0]);
        indices.push_back(base + ring[i]);
        indices.push_back(base + ring[i + 1]);
      }
      return;
    }
  }
  // The last three points can still be in line, in which case they add no triangle.
  if (ring.size() == 3 && std::fabs(Cross(at(ring[0]), at(ring[1]), at(ring[2]))) > eps) {
    indices.push_back(base + ring[0]);
    indices.push_back(base + ring[1]);
    indices.push_back(base + ring[2]);
  }
}

// Points on the ellipse inscribed in size, the first at the top.
std::vector<Vec2> Ring(Vec2 half, int count, float startAngle) {
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The end angle is left out, so the first point isn't repeated. With count 4 and a start of a
    // quarter turn the points run top, left, bottom, right.
    const float a = startAngle + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    out.push_back({half.x * std::cos(a), half.y * std::sin(a)});
  }
  return out;
}

std::vector<Vec2> RoundedBoxOutline(Vec2 half, float cornerRadius) {
  // The radius is a fraction of the shorter side: a 4 by 2 box with cornerRadius 0.25 gets r =
  // 0.5, and 0.5 gives r = 1, which rounds the short ends fully.
  const float r = std::clamp(cornerRadius, 0.0f, 0.5f) * 2.0f * std::min(half.x, half.y);
  if (r <= 0) return {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  std::vector<Vec2> out;
  // Arc centres run bottom right, top right, top left, bottom left. Together with the start angles
  // below, which begin at -90 degrees and step by 90, this makes one counter-clockwise outline;
  // the straight sides are the gaps between arcs.
  const Vec2 centres[4] = {{half.x - r, -half.y + r},
                           {half.x - r, half.y - r},
                           {-half.x + r, half.y - r},
                           {-half.x + r, -half.y + r}};
  for (int corner = 0; corner < 4; ++corner) {
    const float start = -0.5f * kPi + 0.5f * kPi * static_cast<float>(corner);
    for (int s = 0; s <= kCornerSegments; ++s) {
      const float a = start + 0.5f * kPi * static_cast<float>(s) / kCornerSegments;
      out.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
  return out;
}

// The classic heart curve, scaled to fill size exactly.
std::vector<Vec2> HeartOutline(Vec2 half) {
  std::vector<Vec2> raw;
  raw.reserve(kHeartSegments);
  float minY = 1e9f, maxY = -1e9f;
  for (int i = 0; i < kHeartSegments; ++i) {
    const float t = 2.0f * kPi * static_cast<float>(i) / kHeartSegments;
    const float s = std::sin(t);
    // Starts in the notch at (0, 5) and reaches the lower tip (0, -17) half a turn later, going
    // clockwise, so EarClip reverses its ring.
    const Vec2 p{16.0f * s * s * s, 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) -
                                        2.0f * std::cos(3 * t) - std::cos(4 * t)};
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    raw.push_back(p);
  }
  // The curve isn't centred on y = 0, so its height is measured from the samples; in x it spans
  // exactly -16 to 16.
  const float midY = 0.5f * (minY + maxY);
  const float sy = 2.0f * half.y / (maxY - minY);
  const float sx = half.x / 16.0f;
  for (Vec2& p : raw) p = {p.x * sx, (p.y - midY) * sy};
  return raw;
}

}  // namespace

void Shape::Tessellate(std::vector<Vec2>& points, std::vector<std::uint32_t>& indices) const {
  points.clear();
  indices.clear();
  const Vec2 half{size.x * 0.5f, size.y * 0.5f};
  // Written as a negated comparison so that NaN is turned away along with zero. Both lists are
  // then left empty. Negative sizes pass and mirror the shape.
  if (!(std::fabs(half.x) > 0) || !(std::fabs(half.y) > 0)) return;
  switch (kind) {
    case ShapeKind::Circle:
      Strip(Ring(half, kCircleSegments, 0.5f * kPi), points, indices);
      break;
    case ShapeKind::Box:
      points = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
      indices = {0, 1, 2, 0, 2, 3};
      break;
    case ShapeKind::RoundedBox:
      // Absolute values are needed because a negative half size would make the radius negative and
      // lose the rounding.
      Strip(RoundedBoxOutline({std::fabs(half.x), std::fabs(half.y)}, cornerRadius), points,
            indices);
      break;
    case ShapeKind::Triangle:
      points = {{-half.x, -half.y}, {half.x, -half.y}, {0, half.y}};
      indices = {0, 1, 2};
      break;
    case ShapeKind::RegularPolygon:
      // The guard also keeps a negative count away from Ring, where it would become a huge
      // reserve.
      if (sides >= 3) Strip(Ring(half, sides, 0.5f * kPi), points, indices);
      break;
    case ShapeKind::Star: {
      // The output parameter hides the member of the same name, hence this->.
      if (this->points < 2) break;
      const float inner = std::clamp(innerRatio, 0.0f, 1.0f);
      std::vector<Vec2> outline;
      const int n = this->points * 2;
      outline.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const float a = 0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(this->points);
        // Even steps are tips and odd steps inner corners: 5 points make 10 corners, 36 degrees
        // apart, with a tip at the top.
        const float r = (i % 2 == 0) ? 1.0f : inner;
        outline.push_back({half.x * r * std::cos(a), half.y * r * std::sin(a)});
      }
      Fan({0, 0}, outline, points, indices);
      break;
    }
    case ShapeKind::Heart:
      EarClip(HeartOutline(half), points, indices);
      break;
    case ShapeKind::Polygon: {
      std::vector<Vec2> outline;
      outline.reserve(vertices.size());
      // Vertices are fractions of the size: (0.5, -0.5) in a 4 by 2 shape lands at (2, -1).
      for (Vec2 v : vertices) outline.push_back({v.x * size.x, v.y * size.y});
      EarClip(outline, points, indices);
      break;
    }
  }
}

namespace {

// Returns an empty string when the shape is acceptable, otherwise the first problem found. Only
// fields the kind uses are checked, so a circle with sides 0 passes. The negated comparisons
// reject NaN too.
std::string CheckShape(const Shape& s) {
  const auto kind = static_cast<std::int32_t>(s.kind);
  if (kind < 0 || kind > static_cast<std::int32_t>(ShapeKind::Polygon))
    return "field kind: " + std::to_string(kind) + " names no shape kind";
  if (!(s.size.x > 0) || !(s.size.y > 0)) return "field size: width and height must be positive";
  switch (s.kind) {
    case ShapeKind::RegularPolygon:
      if (s.sides < 3) return "field sides: a regular polygon needs at least 3 sides";
      break;
    case ShapeKind::Star:
      if (s.points < 2) return "field points: a star needs at least 2 points";
      if (!(s.innerRatio > 0) || s.innerRatio > 1) return "field innerRatio: must be in (0, 1]";
      break;
    case ShapeKind::RoundedBox:
      if (!(s.cornerRadius >= 0) || s.cornerRadius > 0.5f)
        return "field cornerRadius: must be in [0, 0.5]";
      break;
    case ShapeKind::Polygon:
      if (s.vertices.size() < 3) return "field vertices: a polygon needs at least 3 vertices";
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

std::shared_ptr<SpriteAsset> SpriteAsset::LoadFromFile(const std::filesystem::path& file,
                                                       std::string& error) {
  const std::string name = file.string();
  std::string text;
  if (ReadRegularFile(file, file_kinds::kSprite, text, error) != ReadOutcome::Read) return nullptr;
  Json doc;
  JsonSyntaxError syntax;
  if (!ParseJson(text, doc, syntax)) {
    error = name + ": not valid JSON: " + syntax.what;
    return nullptr;
  }
  if (!doc.is_object()) {
    error = name + ": a sprite must be a JSON object with shape fields";
    return nullptr;
  }
  auto asset = std::make_shared<SpriteAsset>();
  JsonFieldReader reader(doc, "", {false, true, JsonFieldReader::Mode::Values, nullptr});
  asset->shape.VisitFields(reader);
  // Runs after the visit and before ok() is asked, so one test covers both steps.
  reader.CheckUnknown();
  if (!reader.ok()) {
    error = name + ": " + reader.error();
    return nullptr;
  }
  // Comes last because it needs the filled fields. On failure the half-checked asset is dropped,
  // and the caller gets null with a message that starts with the file name.
  if (std::string bad = CheckShape(asset->shape); !bad.empty()) {
    error = name + ": " + bad;
    return nullptr;
  }
  return asset;
}

}  // namespace engine
