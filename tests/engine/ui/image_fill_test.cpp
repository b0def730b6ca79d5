/*
 * Checks the triangles that UIImage makes for a rect under each fill method, and how the fill
 * amount is limited. Fill collects the triangles of one image, and the tests judge them by total
 * area, by position or by colour, not by how the shape was cut up. The last test goes through a
 * loaded scene and UISystem::Draw instead. Angles and sides assume y pointing up, so the top of a
 * rect has the larger y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/ui/UIFixture.h"

namespace {

using engine::FillMethod;
using engine::FillOrigin;
using engine::Rect;
using engine::UIImage;

// Spans 100 to 300 across and 300 to 400 up, with its centre at (200, 350). Being neither square
// nor at the origin, it shows up swapped sides and a forgotten offset.
const Rect kRect{100, 300, 200, 100};

struct Triangles {
  std::vector<engine::DrawVertex> vertices;
  std::vector<std::uint32_t> indices;

  // Half the cross product of two edges, summed over the triangles: corners (100, 300), (300, 300)
  // and (300, 400) give 200 * 100 / 2 = 10000. The absolute value makes the winding irrelevant,
  // but overlapping triangles would count twice.
  double Area() const {
    double sum = 0;
    // Adding 2 to i, rather than taking 2 from the size, keeps the unsigned arithmetic from
    // wrapping when there are no indices.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      const auto a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                 c = vertices[indices[i + 2]].position;
      sum += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
    }
    return sum;
  }
  // Every vertex satisfies pred.
  template <class P>
  bool All(P pred) const {
    // Goes through the indices, so a vertex that no triangle uses is not looked at. With no
    // triangles the result is true, and callers must check for that themselves.
    for (std::uint32_t i : indices)
      if (!pred(vertices[i].position)) return false;
    return true;
  }
};

Triangles Fill(const UIImage& img, Rect rect = kRect) {
  Triangles t;
  img.FilledTriangles(rect, t.vertices, t.indices);
  return t;
}

TEST(ImageFillAmount, ClampedAtTheSetter) {
  struct Case {
    float in, out;
  };
  // NaN has to be caught apart from the range, since it compares false with both limits; it counts
  // as empty, while infinity counts as full.
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.3f, 0.3f}, Case{1, 1}, Case{2.5f, 1},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{std::numeric_limits<float>::infinity(), 1}}) {
    UIImage img;
    img.SetFillAmount(c.in);
    EXPECT_FLOAT_EQ(img.fillAmount(), c.out) << c.in;
  }
}

TEST(ImageFillAmount, ClampedByAnimationTracks) {
  UIImage img;
  const float over[] = {1.5f};
  EXPECT_TRUE(img.SetAnimatedProperty("fillAmount", over));
  EXPECT_FLOAT_EQ(img.fillAmount(), 1);
  const float under[] = {-0.5f};
  EXPECT_TRUE(img.SetAnimatedProperty("fillAmount", under));
  EXPECT_FLOAT_EQ(img.fillAmount(), 0);
  const float half[] = {0.5f};
  EXPECT_TRUE(img.SetAnimatedProperty("fillAmount", half));
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.5f);
  // A track without a value is refused, and the return value says so.
  EXPECT_FALSE(img.SetAnimatedProperty("fillAmount", std::span<const float>()));
}

TEST(ImageFillAmount, ClampedWhenReadFromAFile) {
  ui_test::UIFixture f;
  // The amount is text placed in the JSON without quotes, so it is read as a number.
  auto image = [](const char* name, const char* amount) {
    return std::string(R"({"name":")") + name +
           R"(","components":[{"type":"UIImage","fillAmount":)" + amount + "}]}";
  };
  f.Load(R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[)" +
         image("Over", "1.7") + "," + image("Under", "-0.2") + "," + image("Mid", "0.25") + "]}");
  EXPECT_FLOAT_EQ(f.Find("Canvas/Over")->GetComponent<UIImage>()->fillAmount(), 1);
  EXPECT_FLOAT_EQ(f.Find("Canvas/Under")->GetComponent<UIImage>()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(f.Find("Canvas/Mid")->GetComponent<UIImage>()->fillAmount(), 0.25f);
}

struct AreaCase {
  const char* name;
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  float amount;
  // Kept apart from amount because the two can differ: with no fill method an amount of 0.2 still
  // covers the whole rect.
  double fraction;  // of the rect's area
};

// A box spans the whole rect, and in the rect's proportions every sector that
// ends on a corner or an edge middle covers an exact fraction of it.
const AreaCase kAreaCases[] = {
    {"NoneIgnoresTheAmount", FillMethod::None, FillOrigin::Left, true, 0.2f, 1},
    {"HorizontalEmpty", FillMethod::Horizontal, FillOrigin::Left, true, 0, 0},
    {"HorizontalHalf", FillMethod::Horizontal, FillOrigin::Left, true, 0.5f, 0.5},
    {"HorizontalFull", FillMethod::Horizontal, FillOrigin::Left, true, 1, 1},
    {"HorizontalThirdFromRight", FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, 0.3},
    {"RadialEmpty", FillMethod::Radial360, FillOrigin::Top, true, 0, 0},
    {"RadialEighth", FillMethod::Radial360, FillOrigin::Top, true, 0.125f, 0.125},
    {"RadialQuarter", FillMethod::Radial360, FillOrigin::Top, true, 0.25f, 0.25},
    {"RadialHalf", FillMethod::Radial360, FillOrigin::Top, true, 0.5f, 0.5},
    {"RadialHalfFromLeft", FillMethod::Radial360, FillOrigin::Left, false, 0.5f, 0.5},
    {"RadialThreeQuarters", FillMethod::Radial360, FillOrigin::Bottom, true, 0.75f, 0.75},
    {"RadialSevenEighths", FillMethod::Radial360, FillOrigin::Right, false, 0.875f, 0.875},
    {"RadialFull", FillMethod::Radial360, FillOrigin::Top, true, 1, 1},
};

class ImageFillArea : public testing::TestWithParam<AreaCase> {};

TEST_P(ImageFillArea, OfABox) {
  const AreaCase& c = GetParam();
  UIImage img;
  img.fillMethod = c.method;
  img.fillOrigin = c.origin;
  img.fillClockwise = c.clockwise;
  img.SetFillAmount(c.amount);
  // For an eighth from the top, the sector runs from the middle of the top edge to the corner
  // (300, 400): a triangle of 100 * 50 / 2 = 2500, which is 0.125 of 20000. The tolerance is a
  // thousandth of the rect, 20 here.
  EXPECT_NEAR(Fill(img).Area(), c.fraction * kRect.w * kRect.h, 1e-3 * kRect.w * kRect.h);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFillArea, testing::ValuesIn(kAreaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFill, HalfOfACircleInEveryMode) {
  UIImage full;
  full.shape.kind = engine::ShapeKind::Circle;
  // Measured rather than calculated, because triangles only approach the curve. A true ellipse
  // covers about 0.785 of its rect, so the bound of 0.7 leaves room for that.
  const double whole = Fill(full).Area();
  ASSERT_GT(whole, 0.7 * kRect.w * kRect.h);  // an ellipse filling the rect
  for (FillMethod m : {FillMethod::Horizontal, FillMethod::Radial360}) {
    for (FillOrigin o :
         {FillOrigin::Left, FillOrigin::Right, FillOrigin::Top, FillOrigin::Bottom}) {
      // By symmetry each origin gives half the area, so this cannot tell which half was filled;
      // the next test does that.
      UIImage img = full;
      img.fillMethod = m;
      img.fillOrigin = o;
      img.SetFillAmount(0.5f);
      EXPECT_NEAR(Fill(img).Area(), whole / 2, whole * 1e-3)
          << static_cast<int>(m) << "/" << static_cast<int>(o);
    }
  }
}

TEST(ImageFill, TheFilledPartLiesOnTheOriginSide) {
  const engine::Vec2 c = kRect.center();
  // Allows for rounding in the vertices that lie on the cutting line.
  constexpr float e = 1e-3f;
  struct Case {
    FillMethod method;
    FillOrigin origin;
    bool clockwise;
    float amount;
    // A plain function pointer, so the lambdas may capture nothing and get the centre as an
    // argument.
    bool (*inside)(engine::Vec2 p, engine::Vec2 c);
  };
  // A quarter of the width is 50, so the fill from the left ends at x = 150 and the one from the
  // right starts at 250.
  const Case cases[] = {
      {FillMethod::Horizontal, FillOrigin::Left, true, 0.25f,
       [](engine::Vec2 p, engine::Vec2) { return p.x <= kRect.x + 50 + e; }},
      {FillMethod::Horizontal, FillOrigin::Right, true, 0.25f,
       [](engine::Vec2 p, engine::Vec2) { return p.x >= kRect.right() - 50 - e; }},
      // Clockwise from the top: the upper right quadrant.
      {FillMethod::Radial360, FillOrigin::Top, true, 0.25f,
       [](engine::Vec2 p, engine::Vec2 c) { return p.x >= c.x - e && p.y >= c.y - e; }},
      // Counter-clockwise from the top: the upper left one.
      {FillMethod::Radial360, FillOrigin::Top, false, 0.25f,
       [](engine::Vec2 p, engine::Vec2 c) { return p.x <= c.x + e && p.y >= c.y - e; }},
      // Clockwise from the left: the upper half.
      {FillMethod::Radial360, FillOrigin::Left, true, 0.5f,
       [](engine::Vec2 p, engine::Vec2 c) { return p.y >= c.y - e; }},
      // Clockwise from the bottom: the left half.
      {FillMethod::Radial360, FillOrigin::Bottom, true, 0.5f,
       [](engine::Vec2 p, engine::Vec2 c) { return p.x <= c.x + e; }},
  };
  for (const Case& k : cases) {
    UIImage img;
    img.fillMethod = k.method;
    img.fillOrigin = k.origin;
    img.fillClockwise = k.clockwise;
    img.SetFillAmount(k.amount);
    const Triangles t = Fill(img);
    // Needed because All is also true for an empty result.
    ASSERT_FALSE(t.indices.empty());
    EXPECT_TRUE(t.All([&](engine::Vec2 p) { return k.inside(p, c); }))
        << static_cast<int>(k.origin) << " clockwise " << k.clockwise;
  }
}

TEST(ImageFill, ShapeStretchesToTheRectAndTakesTheColour) {
  UIImage img;
  img.SetColor({1, 0, 0, 0.5f});
  const Triangles t = Fill(img);
  // The limits start beyond any coordinate of the rect, so the first vertex replaces them.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& v : t.vertices) {
    minX = std::min(minX, v.position.x);
    maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y);
    maxY = std::max(maxY, v.position.y);
    EXPECT_EQ(v.color, (engine::Color{1, 0, 0, 0.5f}));
  }
  EXPECT_FLOAT_EQ(minX, kRect.x);
  EXPECT_FLOAT_EQ(maxX, kRect.right());
  EXPECT_FLOAT_EQ(minY, kRect.y);
  EXPECT_FLOAT_EQ(maxY, kRect.top());
}

TEST(ImageFill, SpriteWinsOverTheInlineShapeUntilCleared) {
  UIImage img;  // inline: a box
  auto sprite = std::make_shared<engine::SpriteAsset>();
  sprite->shape.kind = engine::ShapeKind::Triangle;
  sprite->shape.size = {3, 3};  // any size: the rect decides
  img.SetSprite(sprite);
  const double triangle = Fill(img).Area();
  // A triangle covers half of the box around it, 10000 here, and its own size of 3 by 3 does not
  // matter.
  EXPECT_NEAR(triangle, 0.5 * kRect.w * kRect.h, 1e-3 * kRect.w * kRect.h);
  img.SetSprite(nullptr);
  EXPECT_NEAR(Fill(img).Area(), kRect.w * kRect.h, 1e-3 * kRect.w * kRect.h);
}

TEST(ImageFill, NothingForAnEmptyRectOrShape) {
  UIImage img;
  EXPECT_TRUE(Fill(img, {10, 10, 0, 50}).indices.empty());
  // Now the rect is good, but the shape has no width that could be stretched.
  img.shape.size = {0, 1};
  EXPECT_TRUE(Fill(img).indices.empty());
}

TEST(ImageFill, AnimatedColour) {
  UIImage img;
  const float rgba[] = {0, 0, 1, 0.25f};
  EXPECT_TRUE(img.SetAnimatedProperty("color", rgba));
  EXPECT_EQ(img.color(), (engine::Color{0, 0, 1, 0.25f}));
  // The same four values are refused under a name the image does not know.
  EXPECT_FALSE(img.SetAnimatedProperty("scale", rgba));
}

TEST(ImageFill, DrawsTrianglesIntoTheUILayer) {
  ui_test::UIFixture f(1080, 1920);
  f.Load(R"({"name":"Canvas","components":[{"type":"Canvas","sortingOrder":2}],"children":[)"
         R"({"name":"Bar","components":[)" +
         ui_test::Rt(R"("sizeDelta":[400,100])") +
         R"(,{"type":"UIImage","color":"#FF0000","fillMethod":"Horizontal","fillAmount":0.5}]},)"
         R"({"name":"Hidden","components":[)" +
         ui_test::Rt("") + R"(,{"type":"UIImage","color":[1,1,1,0]}]}]})");
  engine::DrawList list;
  engine::Fonts fonts;
  // Draws straight after loading, with no frame run in between.
  engine::UISystem::Draw(*f.h.engine, list, fonts);
  ASSERT_EQ(list.items().size(), 1u);  // the transparent image draws nothing
  EXPECT_EQ(list.items()[0].kind, engine::DrawList::Kind::Triangles);
  EXPECT_EQ(list.items()[0].layer, 1);
  // The order is the canvas's sortingOrder.
  EXPECT_EQ(list.items()[0].order, 2);
  float maxX = 0;
  for (const auto& v : list.vertices()) maxX = std::max(maxX, v.position.x);
  EXPECT_FLOAT_EQ(maxX, 540);  // half of 340..740
}

}  // namespace
