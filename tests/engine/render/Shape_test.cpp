/*
 * Checks shape tessellation by geometry rather than by exact vertex lists, then the loading of
 * sprite files that describe such shapes. Measure turns a shape into triangles and sums their
 * areas with and without sign, and the tests compare those sums and the bounds with values worked
 * out independently, by formula or by Shoelace. The loading tests cover good fields, the wording
 * of errors, and the sprites in the game's content folder.
 */
#include "engine/render/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/TestSupport.h"

namespace {

using engine::Shape;
using engine::ShapeKind;
using engine::Vec2;

// The bounds start inverted, so the first point replaces both min and max. With no points they
// stay at these extremes.
struct Areas {
  double signedSum = 0;  // of the triangles, with orientation
  double absSum = 0;     // of the triangles, each counted positive
  Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};

// Sums the triangles and takes the bounds over all emitted points, whether or not a triangle uses
// them. An overlap raises absSum above the true area, while a flipped triangle lowers signedSum
// below absSum, so a test needs both sums to tell a proper covering.
Areas Measure(const Shape& s) {
  std::vector<Vec2> pts;
  std::vector<std::uint32_t> idx;
  s.Tessellate(pts, idx);
  EXPECT_EQ(idx.size() % 3, 0u);
  Areas a;
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    EXPECT_LT(idx[i], pts.size());
    EXPECT_LT(idx[i + 1], pts.size());
    EXPECT_LT(idx[i + 2], pts.size());
    const Vec2 p = pts[idx[i]], q = pts[idx[i + 1]], r = pts[idx[i + 2]];
    // Half the cross product of two edges, positive for counter-clockwise order with y up: (0,0),
    // (1,0), (0,1) gives 0.5.
    const double area = 0.5 * ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    a.signedSum += area;
    a.absSum += std::fabs(area);
  }
  for (Vec2 p : pts) {
    a.min = {std::min(a.min.x, p.x), std::min(a.min.y, p.y)};
    a.max = {std::max(a.max.x, p.x), std::max(a.max.y, p.y)};
  }
  return a;
}

// Area of a simple outline after scaling its vertices by the shape's size, computed without any
// triangles. The unit square from -0.5 to 0.5 at scale {2, 3} adds 3 for each of its four edges,
// 12 in all, and half of that is 6. The absolute value makes the result independent of winding.
double Shoelace(const std::vector<Vec2>& v, Vec2 scale) {
  double s = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The modulo joins the last vertex to the first and so closes the outline.
    const Vec2 a = v[i], b = v[(i + 1) % v.size()];
    s += static_cast<double>(a.x) * scale.x * b.y * scale.y -
         static_cast<double>(b.x) * scale.x * a.y * scale.y;
  }
  return std::fabs(s) * 0.5;
}

Shape Make(ShapeKind kind, Vec2 size) {
  Shape s;
  s.kind = kind;
  s.size = size;
  return s;
}

// The tolerance is relative to the expected area. Curved kinds need a loose one because straight
// segments only approximate the curve, while straight-edged kinds must match almost exactly.
struct AreaCase {
  const char* name;
  Shape shape;
  double expected;
  double relTolerance;
  bool spansSize = true;  // polygons and stars are inscribed in the size's ellipse
};

// Triangles must cover exactly the shape's area, without overlap or flipped
// triangles: the absolute sum equals the signed sum equals the expected area.
TEST(ShapeTessellate, EveryKindCoversItsArea) {
  const double pi = std::numbers::pi;
  Shape rounded = Make(ShapeKind::RoundedBox, {2, 1});
  rounded.cornerRadius = 0.2f;  // r = 0.2 of the smaller side
  Shape hexagon = Make(ShapeKind::RegularPolygon, {2, 2});
  hexagon.sides = 6;
  Shape square = Make(ShapeKind::RegularPolygon, {2, 2});
  square.sides = 4;
  Shape star = Make(ShapeKind::Star, {2, 2});
  star.points = 5;
  star.innerRatio = 0.5f;
  Shape fatStar = Make(ShapeKind::Star, {2, 2});
  fatStar.points = 8;
  // With eight points the notches vanish at a ratio of cos(pi / 8), about 0.924, so 0.9 leaves a
  // star that is only just concave.
  fatStar.innerRatio = 0.9f;

  // Expected areas come from closed formulas. Rounding removes (4 - pi) * r * r from the box: 2 -
  // 0.034 = 1.966 for r = 0.2. A size of {2, 2} gives polygons and stars an outer radius of 1, so
  // the four-sided polygon is a diamond with diagonals of 2 and area 2, not the full 4 of the box.
  const std::vector<AreaCase> cases = {
      {"box", Make(ShapeKind::Box, {2, 3}), 6.0, 1e-6},
      {"circle", Make(ShapeKind::Circle, {2, 2}), pi, 0.01},
      {"ellipse", Make(ShapeKind::Circle, {4, 1}), pi * 2 * 0.5, 0.01},
      {"rounded box", rounded, 2.0 - (4 - pi) * 0.2 * 0.2, 0.005},
      {"triangle", Make(ShapeKind::Triangle, {2, 3}), 3.0, 1e-6},
      {"hexagon", hexagon, 3 * std::sqrt(3.0) / 2, 1e-5, false},
      {"square polygon", square, 2.0, 1e-5},
      // n * R * r * sin(pi / n) for a star of n points
      {"star", star, 5 * 1 * 0.5 * std::sin(pi / 5), 1e-5, false},
      {"fat star", fatStar, 8 * 1 * 0.9 * std::sin(pi / 8), 1e-5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Areas a = Measure(c.shape);
    EXPECT_NEAR(a.absSum, c.expected, c.expected * c.relTolerance);
    // No absolute value is taken of the signed sum, so these kinds must also come out
    // counter-clockwise.
    EXPECT_NEAR(a.signedSum, a.absSum, 1e-5);
    // Symmetric about the y axis; the filled kinds span their size.
    EXPECT_NEAR(a.max.x + a.min.x, 0.0f, 1e-4f);
    // A regular hexagon of radius 1 measures 2 along one axis but only about 1.73 along the other,
    // so comparing its bounds with the size would fail.
    if (!c.spansSize) continue;
    EXPECT_NEAR(a.max.x - a.min.x, c.shape.size.x, c.shape.size.x * 0.01);
    EXPECT_NEAR(a.max.y - a.min.y, c.shape.size.y, c.shape.size.y * 0.01);
  }
}

TEST(ShapeTessellate, TrianglePointsUp) {
  std::vector<Vec2> pts;
  std::vector<std::uint32_t> idx;
  Make(ShapeKind::Triangle, {2, 4}).Tessellate(pts, idx);
  ASSERT_EQ(pts.size(), 3u);
  int apexes = 0;
  for (Vec2 p : pts) {
    // Size {2, 4} puts the apex at (0, 2) and the base corners at (-1, -2) and (1, -2); the
    // threshold of 1.9 separates the two groups without relying on the vertex order.
    if (p.y > 1.9f) {
      ++apexes;
      EXPECT_FLOAT_EQ(p.x, 0.0f);
    } else {
      EXPECT_FLOAT_EQ(p.y, -2.0f);
      EXPECT_FLOAT_EQ(std::fabs(p.x), 1.0f);
    }
  }
  EXPECT_EQ(apexes, 1);
}

TEST(ShapeTessellate, HeartFillsItsBoxWithoutOverlap) {
  const Areas a = Measure(Make(ShapeKind::Heart, {2, 2}));
  EXPECT_NEAR(a.signedSum, a.absSum, 1e-5);
  // The heart curve covers 180*pi of its 32 x 28.9 box: about 61%.
  EXPECT_NEAR(a.absSum / 4.0, 0.61, 0.03);
  // The curve's own box is not square, yet both spans must be 2: each axis is stretched to the
  // size separately.
  EXPECT_NEAR(a.max.x - a.min.x, 2.0f, 0.02f);
  EXPECT_NEAR(a.max.y - a.min.y, 2.0f, 0.02f);
}

// Vertices are given as fractions of the size, from -0.5 to 0.5 around the centre.
struct PolygonCase {
  const char* name;
  std::vector<Vec2> vertices;
};

// Concave outlines in both windings: ear clipping must not cut across a notch.
TEST(ShapeTessellate, PolygonsByEarClippingMatchTheShoelaceArea) {
  const std::vector<PolygonCase> cases = {
      {"convex quad ccw", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}},
      {"L shape ccw", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}, {-0.5f, 0.5f}}},
      {"L shape cw", {{-0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {0.5f, 0}, {0.5f, -0.5f}, {-0.5f, -0.5f}}},
      {"arrow cw", {{0, 0.5f}, {0.5f, -0.5f}, {0, -0.1f}, {-0.5f, -0.5f}}},
      {"comb",
       {{-0.5f, -0.5f},
        {0.5f, -0.5f},
        {0.5f, 0.5f},
        {0.3f, -0.3f},
        {0.1f, 0.5f},
        {-0.1f, -0.3f},
        {-0.3f, 0.5f},
        {-0.5f, -0.3f}}},
      {"collinear points",
       {{-0.5f, -0.5f}, {0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The unequal size shows that vertices are scaled on both axes: the L shape covers 0.75 of the
    // unit square, so 0.75 * 2 * 3 = 4.5 here.
    Shape s = Make(ShapeKind::Polygon, {2, 3});
    s.vertices = c.vertices;
    const Areas a = Measure(s);
    const double expected = Shoelace(c.vertices, s.size);
    EXPECT_NEAR(a.absSum, expected, expected * 1e-5);
    // The absolute value accepts either orientation for the whole set, but a mixture of
    // orientations still fails because opposite signs cancel.
    EXPECT_NEAR(std::fabs(a.signedSum), a.absSum, 1e-5);
  }
}

TEST(ShapeTessellate, DegenerateShapesGiveNoTriangles) {
  Shape two = Make(ShapeKind::Polygon, {1, 1});
  two.vertices = {{0, 0}, {0.5f, 0.5f}};
  Shape line = Make(ShapeKind::Polygon, {1, 1});
  // Three vertices are enough in number, but they lie on one line and enclose no area.
  line.vertices = {{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}};
  Shape digon = Make(ShapeKind::RegularPolygon, {1, 1});
  digon.sides = 2;
  const std::vector<std::pair<const char*, Shape>> cases = {
      {"two vertices", two},
      {"collinear", line},
      {"two sides", digon},
      {"zero size", Make(ShapeKind::Circle, {0, 1})},
  };
  for (const auto& [name, shape] : cases) {
    SCOPED_TRACE(name);
    // Both outputs start with leftover values, so an empty index list proves that Tessellate
    // discards old indices even when it has no triangles to give.
    std::vector<Vec2> pts{{9, 9}};
    std::vector<std::uint32_t> idx{7};
    shape.Tessellate(pts, idx);
    EXPECT_TRUE(idx.empty());
  }
}

TEST(ShapeKindNames, SpellEveryKind) {
  const auto* names = engine::EnumNamesOf<ShapeKind>();
  ASSERT_NE(names, nullptr);
  const std::vector<std::string_view> expected = {
      "Circle", "Box", "RoundedBox", "Triangle", "RegularPolygon", "Star", "Heart", "Polygon"};
  // Sizes must match before the loop indexes both lists. The loop then ties each name to its
  // number, so inserting or reordering an enumerator fails here.
  ASSERT_EQ(names->entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(names->entries[i].first, static_cast<std::int32_t>(i));
    EXPECT_EQ(names->entries[i].second, expected[i]);
  }
}

TEST(SpriteAsset, LoadsShapeFields) {
  testing_support::TempDir dir;
  const auto file = dir / "Star.json";
  testing_support::WriteFile(file, R"({"kind":"Star","size":[2,3],"points":7,"innerRatio":0.4})");
  std::string error;
  auto sprite = engine::SpriteAsset::LoadFromFile(file, error);
  ASSERT_TRUE(sprite) << error;
  EXPECT_EQ(sprite->shape.kind, ShapeKind::Star);
  EXPECT_EQ(sprite->shape.size, Vec2(2, 3));
  EXPECT_EQ(sprite->shape.points, 7);
  EXPECT_FLOAT_EQ(sprite->shape.innerRatio, 0.4f);
}

TEST(SpriteAsset, BadFilesNameTheFileAndTheProblem) {
  struct Case {
    const char* name;
    const char* text;
    // Text that the error message must contain, such as the offending field or value.
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"not json", "{\"kind\":", "not valid JSON"},
      {"not an object", "[1,2]", "JSON object"},
      {"unknown field", R"({"kind":"Box","colour":"#ffffff"})", "colour"},
      {"unknown kind", R"({"kind":"Hexagon"})", "Hexagon"},
      {"kind out of range", R"({"kind":42})", "kind"},
      {"wrong type", R"({"kind":"Box","size":"big"})", "size"},
      {"negative size", R"({"kind":"Box","size":[1,-1]})", "size"},
      {"polygon without outline", R"({"kind":"Polygon","vertices":[[0,0],[1,1]]})", "vertices"},
      {"two-sided polygon", R"({"kind":"RegularPolygon","sides":2})", "sides"},
      {"star ratio", R"({"kind":"Star","innerRatio":0})", "innerRatio"},
  };
  testing_support::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "Broken.json";
    testing_support::WriteFile(file, c.text);
    // A fresh string for each case keeps an earlier message from satisfying the checks below.
    std::string error;
    EXPECT_EQ(engine::SpriteAsset::LoadFromFile(file, error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(engine::SpriteAsset::LoadFromFile(dir / "Missing.json", error), nullptr);
  EXPECT_NE(error.find("Missing.json"), std::string::npos) << error;
}

}  // namespace

namespace {

// Every sprite the game ships loads and has something to draw.
TEST(SpriteAsset, ShippedSpritesLoad) {
  engine::EngineConfig config;
  config.contentRoot = TAPCLIMB_CONTENT;
  testing_support::HeadlessEngine h(config);
  std::string error;
  const auto sprites = h.engine->resources().LoadAll<engine::SpriteAsset>("Sprites", &error);
  EXPECT_TRUE(error.empty()) << error;
  // Without this check an empty or misplaced folder would pass, since the loop would have nothing
  // to test.
  EXPECT_FALSE(sprites.empty());
  for (const auto& s : sprites) {
    SCOPED_TRACE(s->path());
    std::vector<engine::Vec2> pts;
    std::vector<std::uint32_t> idx;
    s->shape.Tessellate(pts, idx);
    // Three indices make one triangle, the least that can be drawn.
    EXPECT_GE(idx.size(), 3u);
  }
}

}  // namespace
