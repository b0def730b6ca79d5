/*
 * Turns a shape into coloured triangles stretched to a rect, whole or cut down to a fill amount.
 * FilledTriangles tessellates the active shape only when it differs from the last one drawn,
 * scales the points to a unit square, clips each triangle against the convex regions from
 * FillRegions and appends the result to the caller's lists. The cached tessellation is written
 * inside a const method, so two threads must not draw the same image at once.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The table is built on the first call and lives until the program ends, so the returned pointer
// stays valid.
template <>
const EnumNames* EnumNamesOf<FillMethod>() {
  static const EnumNames names{{
      {static_cast<std::int32_t>(FillMethod::None), "None"},
      {static_cast<std::int32_t>(FillMethod::Horizontal), "Horizontal"},
      {static_cast<std::int32_t>(FillMethod::Radial360), "Radial360"},
  }};
  return &names;
}

template <>
const EnumNames* EnumNamesOf<FillOrigin>() {
  static const EnumNames names{{
      {static_cast<std::int32_t>(FillOrigin::Left), "Left"},
      {static_cast<std::int32_t>(FillOrigin::Right), "Right"},
      {static_cast<std::int32_t>(FillOrigin::Top), "Top"},
      {static_cast<std::int32_t>(FillOrigin::Bottom), "Bottom"},
  }};
  return &names;
}

namespace {

constexpr float kPi = 3.14159265358979323846f;

float ClampFill(float f) {
  return f >= 0 ? std::min(f, 1.0f) : 0.0f;
}  // NaN fails f >= 0

// Decides whether the cached tessellation can be reused. A new Shape field that affects the
// triangles has to be compared here too, or an edit to it would keep drawing the old ones.
bool SameShape(const Shape& a, const Shape& b) {
  return a.kind == b.kind && a.size == b.size && a.sides == b.sides && a.points == b.points &&
         a.innerRatio == b.innerRatio && a.cornerRadius == b.cornerRadius &&
         a.vertices == b.vertices;
}

// Keeps the points p with n . p >= c.
struct HalfPlane {
  Vec2 n;
  float c = 0;
  // Positive inside, zero on the line, negative outside.
  float Side(Vec2 p) const { return n.Dot(p) - c; }
};

using Region = std::vector<HalfPlane>;  // a convex region: all its half-planes

// Sutherland-Hodgman: the part of a convex polygon inside one half-plane.
void ClipPolygon(const std::vector<Vec2>& in, const HalfPlane& h, std::vector<Vec2>& out) {
  // out is emptied before in is read, so the two must be different vectors.
  out.clear();
  for (std::size_t i = 0, n = in.size(); i < n; ++i) {
    const Vec2 a = in[i], b = in[(i + 1) % n];
    const float sa = h.Side(a), sb = h.Side(b);
    if (sa >= 0) out.push_back(a);
    // The edge crosses the line where Side reaches 0: with sa = 0.3 and sb = -0.1 that is 0.3 /
    // 0.4 = 0.75 of the way from a to b. One side is negative and the other is not, so the divisor
    // cannot be 0.
    if ((sa >= 0) != (sb >= 0)) out.push_back(a + (b - a) * (sa / (sa - sb)));
  }
}

Vec2 Direction(float radians) {
  return {std::cos(radians), std::sin(radians)};
}

// The counter-clockwise wedge from angle a spanning sweep (at most pi) as the
// intersection of the half-planes left of its first ray and right of its last.
Region Wedge(float a, float sweep) {
  // For a = 0 and a quarter turn, the two half-planes are y >= 0 and x >= 0, the upper right
  // quadrant. Beyond pi the wedge is no longer convex and an intersection cannot describe it.
  const Vec2 da = Direction(a), db = Direction(a + sweep);
  return {{{-da.y, da.x}, 0}, {{db.y, -db.x}, 0}};
}

// The visible part as convex regions in the rect's unit square (-0.5..0.5);
// no regions means nothing visible, one empty region means everything.
std::vector<Region> FillRegions(FillMethod method, FillOrigin origin, bool clockwise, float f) {
  switch (method) {
    // At f = 0.25 the Right origin keeps x >= 0.25 and the others keep x <= -0.25, a quarter of
    // the width each.
    case FillMethod::Horizontal:
      if (origin == FillOrigin::Right) return {{{{1, 0}, 0.5f - f}}};
      return {{{{-1, 0}, -(f - 0.5f)}}};
    case FillMethod::Radial360: {
      float start = 0;
      switch (origin) {
        case FillOrigin::Right:
          start = 0;
          break;
        case FillOrigin::Top:
          start = kPi * 0.5f;
          break;
        case FillOrigin::Left:
          start = kPi;
          break;
        case FillOrigin::Bottom:
          start = kPi * 1.5f;
          break;
      }
      // A quarter fill clockwise from Top has start and sweep both pi/2, so a is 0 and the wedge
      // covers the upper right quadrant.
      const float sweep = f * 2 * kPi;
      // Clockwise from start is counter-clockwise towards start.
      const float a = clockwise ? start - sweep : start;
      if (sweep <= kPi) return {Wedge(a, sweep)};
      // A fill of 0.75 becomes a half turn plus a quarter turn. They meet at an edge without
      // overlapping, so a translucent colour is not blended twice.
      return {Wedge(a, kPi), Wedge(a + kPi, sweep - kPi)};
    }
    case FillMethod::None:
      break;
  }
  return {Region{}};
}

}  // namespace

void UIImage::VisitFields(FieldVisitor& v) {
  shape.VisitFields(v);
  ENGINE_FIELD(v, sprite);
  ::engine::Visit(v, "color", color_);
  ::engine::Visit(v, "fillAmount", fillAmount_);
  // The visitor may have written the field directly, past SetFillAmount, so the range is restored
  // here.
  fillAmount_ = ClampFill(fillAmount_);
  ENGINE_FIELD(v, fillMethod);
  ENGINE_FIELD(v, fillOrigin);
  ENGINE_FIELD(v, fillClockwise);
}

void UIImage::SetFillAmount(float amount) {
  fillAmount_ = ClampFill(amount);
}

bool UIImage::SetAnimatedProperty(std::string_view property, std::span<const float> value) {
  // Three values keep the current alpha.
  if (property == "color" && value.size() >= 3) {
    color_ = {value[0], value[1], value[2], value.size() >= 4 ? value[3] : color_.a};
    return true;
  }
  if (property == "fillAmount" && !value.empty()) {
    SetFillAmount(value[0]);
    return true;
  }
  return false;
}

void UIImage::FilledTriangles(const Rect& rect, std::vector<DrawVertex>& vertices,
                              std::vector<std::uint32_t>& indices) const {
  const Shape& s = activeShape();
  // Also keeps unitOf from dividing by zero.
  if (s.size.x == 0 || s.size.y == 0 || rect.w <= 0 || rect.h <= 0) return;
  const bool filling = fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Radial360;
  if (filling && fillAmount_ <= 0) return;
  // The key is the shape alone. Rect and colour are applied later, so resizing or recolouring an
  // image does not tessellate again.
  if (!cacheValid_ || !SameShape(s, cachedShape_)) {
    s.Tessellate(points_, triangles_);
    cachedShape_ = s;
    cacheValid_ = true;
  }

  const Vec2 centre = rect.center();
  auto toView = [&](Vec2 unit) {
    return DrawVertex{{centre.x + unit.x * rect.w, centre.y + unit.y * rect.h}, color_};
  };
  auto unitOf = [&](std::uint32_t i) {
    return Vec2{points_[i].x / s.size.x, points_[i].y / s.size.y};
  };

  if (!filling || fillAmount_ >= 1) {
    // The caller's list may already hold vertices, so the shape's own indices are shifted past
    // them.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t i = 0; i < points_.size(); ++i)
      vertices.push_back(toView(unitOf(static_cast<std::uint32_t>(i))));
    for (std::uint32_t i : triangles_) indices.push_back(base + i);
    return;
  }

  const std::vector<Region> regions =
      FillRegions(fillMethod, fillOrigin, fillClockwise, fillAmount_);
  std::vector<Vec2> poly, scratch;
  for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    for (const Region& region : regions) {
      // Starts from the full triangle for each region, since clipping has changed poly.
      poly = {unitOf(triangles_[t]), unitOf(triangles_[t + 1]), unitOf(triangles_[t + 2])};
      for (const HalfPlane& h : region) {
        ClipPolygon(poly, h, scratch);
        poly.swap(scratch);
        if (poly.size() < 3) break;
      }
      if (poly.size() < 3) continue;
      const auto base = static_cast<std::uint32_t>(vertices.size());
      for (Vec2 p : poly) vertices.push_back(toView(p));
      // A clipped triangle is still convex, so a fan from its first corner covers it: four corners
      // give 0,1,2 and 0,2,3.
      for (std::uint32_t k = 1; k + 1 < poly.size(); ++k) {
        indices.push_back(base);
        indices.push_back(base + k);
        indices.push_back(base + k + 1);
      }
    }
  }
}

}  // namespace engine
