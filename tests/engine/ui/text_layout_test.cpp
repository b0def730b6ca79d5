/*
 * Checks how a text component turns its string, alignment and rect into positioned runs, and how
 * those runs reach the draw list. The fixture lays text out with real fonts and takes expected
 * positions from the same fonts' measurements, so the tests hold no font metrics of their own.
 * Later tests cover animated colour, drawing a loaded scene through the UI system, and preparing
 * fonts for a scene that has been built but is not live.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Fonts.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UIFixture.h"

namespace {

using engine::DrawList;
using engine::Rect;
using engine::TextAnchor;

// Measures and lays out with the real fonts, headless.
struct TextLayout : testing::Test {
  // A fatal failure here makes gtest skip the test body, so no test measures with unopened fonts.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fonts.Open(error)) << error;
  }
  // Lays out one text in a rect whose right edge is 700 and top is 600, the numbers used in the
  // tests below. Bold isn't set here: the component's default is bold, which is why Width and
  // Height measure bold at 40 unless told otherwise.
  std::vector<DrawList::Text> Lay(const std::string& s, TextAnchor a, float scale = 1,
                                  Rect rect = {100, 200, 600, 400}) {
    engine::UIText t;
    t.text = s;
    t.fontSize = 40;
    t.alignment = a;
    std::vector<DrawList::Text> out;
    t.Layout(rect, scale, fonts, out);
    return out;
  }
  float Width(const std::string& s, int px = 40, bool bold = true) {
    return fonts.Measure(s, px, bold).width;
  }
  // Measuring an empty string still gives the height of a line, which depends on size and weight
  // and not on the letters.
  float Height(int px = 40, bool bold = true) { return fonts.Measure("", px, bold).height; }
  engine::Fonts fonts;
};

TEST_F(TextLayout, HorizontalAlignmentPlacesTheLineInTheRect) {
  const Rect r{100, 200, 600, 400};
  const float w = Width("Play");
  struct Case {
    TextAnchor anchor;
    float x;
  };
  // The same rect as Lay's default; the two must agree. Left starts at 100, centre at 400 - w / 2
  // and right at 700 - w.
  for (const Case& c :
       {Case{TextAnchor::MiddleLeft, r.x}, Case{TextAnchor::MiddleCenter, r.x + 300 - w / 2},
        Case{TextAnchor::MiddleRight, r.right() - w}}) {
    const auto runs = Lay("Play", c.anchor);
    // Fatal, as the run is indexed next.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].topLeft.x, c.x, 0.5f) << static_cast<int>(c.anchor);
    EXPECT_EQ(runs[0].run.text, "Play");
    EXPECT_EQ(runs[0].run.pixelSize, 40);
    EXPECT_TRUE(runs[0].run.bold);
  }
}

TEST_F(TextLayout, VerticalAlignmentPlacesTheBlockInTheRect) {
  const Rect r{100, 200, 600, 400};
  const float h = Height();
  struct Case {
    TextAnchor anchor;
    float top;  // of the first line, y up
  };
  // The block is two lines, 2h high. Were h 50, the first line's top would be 600 at the top, 400
  // + 50 = 450 in the middle and 200 + 100 = 300 at the bottom.
  for (const Case& c :
       {Case{TextAnchor::TopCenter, r.top()}, Case{TextAnchor::MiddleCenter, 400 + h},
        Case{TextAnchor::BottomCenter, r.y + 2 * h}}) {
    const auto runs = Lay("one\ntwo", c.anchor);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].topLeft.y, c.top, 0.5f) << static_cast<int>(c.anchor);
    // The second line sits one line height lower.
    EXPECT_NEAR(runs[1].topLeft.y, c.top - h, 0.5f);
    EXPECT_EQ(runs[1].run.text, "two");
  }
}

// Both lines end at the right edge, 700, so each start depends on that line's own width and not on
// the widest one.
TEST_F(TextLayout, LinesAlignEachOnTheirOwn) {
  const auto runs = Lay("a\nwide line", TextAnchor::TopRight);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs[0].topLeft.x, 700 - Width("a"), 0.5f);
  EXPECT_NEAR(runs[1].topLeft.x, 700 - Width("wide line"), 0.5f);
}

TEST_F(TextLayout, EmptyLinesTakeALine) {
  const auto runs = Lay("a\n\nb", TextAnchor::TopLeft);
  // Two runs for three lines: the empty line draws nothing but still pushes "b" down by two
  // heights.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs[1].topLeft.y, 600 - 2 * Height(), 0.5f);
}

// The colour and size tags close together, so CD is a single run beside ab.
TEST_F(TextLayout, SpansFollowEachOtherOnACommonBaseline) {
  const auto runs = Lay("ab<size=80><color=#FF0000>CD</color></size>", TextAnchor::TopLeft);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs[1].topLeft.x, 100 + Width("ab"), 0.5f);
  EXPECT_EQ(runs[1].run.pixelSize, 80);
  EXPECT_EQ(runs[1].run.color, (engine::Color{1, 0, 0, 1}));
  // Baselines agree: top plus ascent is the same for both runs.
  const float small = fonts.Measure("ab", 40, true).ascent;
  const float big = fonts.Measure("CD", 80, true).ascent;
  EXPECT_NEAR(runs[0].topLeft.y - small, runs[1].topLeft.y - big, 1.0f);
  // The larger span sets the line's top.
  EXPECT_NEAR(runs[1].topLeft.y, 600, 0.5f);
}

// The scale applies to sizes from tags as well as to the component's: 40 gives 20 and 30 gives 15
// at half scale.
TEST_F(TextLayout, SizesScaleWithTheView) {
  const auto runs = Lay("x<size=30>y</size>", TextAnchor::MiddleCenter, 0.5f);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].run.pixelSize, 20);
  EXPECT_EQ(runs[1].run.pixelSize, 15);
}

TEST_F(TextLayout, RegularWhenNotBoldAndBoldInsideTags) {
  engine::UIText t;
  t.text = "a<b>b</b>";
  t.bold = false;
  std::vector<DrawList::Text> out;
  t.Layout({0, 0, 100, 100}, 1, fonts, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(out[0].run.bold);
  EXPECT_TRUE(out[1].run.bold);
}

// An alpha of 00 produces no run, yet "c" starts after the width of "ab", so text that fades away
// doesn't shift its neighbours.
TEST_F(TextLayout, InvisibleSpansAreSkippedButKeepTheirPlace) {
  const auto runs = Lay("<color=#FFFFFF00>ab</color>c", TextAnchor::TopLeft);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].run.text, "c");
  EXPECT_NEAR(runs[0].topLeft.x, 100 + Width("ab"), 0.5f);
}

// Three values leave the alpha at 1 and four set it too. A property the text doesn't have, or a
// colour of two values, is refused with false.
TEST(UITextComponent, AnimatedColour) {
  engine::UIText t;
  const float rgb[] = {0.25f, 0.5f, 0.75f};
  EXPECT_TRUE(t.SetAnimatedProperty("color", rgb));
  EXPECT_EQ(t.color(), (engine::Color{0.25f, 0.5f, 0.75f, 1}));
  const float rgba[] = {1, 0, 0, 0.5f};
  EXPECT_TRUE(t.SetAnimatedProperty("color", rgba));
  EXPECT_EQ(t.color(), (engine::Color{1, 0, 0, 0.5f}));
  EXPECT_FALSE(t.SetAnimatedProperty("fillAmount", rgba));
  EXPECT_FALSE(t.SetAnimatedProperty("color", std::span<const float>(rgba, 2)));
}

TEST(UITextComponent, DrawsIntoTheUILayerAtTheCanvasOrder) {
  ui_test::UIFixture f(1080, 1920);
  f.Load(
      R"({"name":"Canvas","components":[{"type":"Canvas","sortingOrder":3}],"children":[)"
      R"({"name":"Label","components":[)" +
      ui_test::Rt(R"("sizeDelta":[400,100])") +
      R"(,{"type":"UIText","text":"Hi","fontSize":50,"color":"#00FF00","alignment":"TopLeft"}]}]})");
  engine::DrawList list;
  engine::Fonts fonts;
  engine::UISystem::Draw(*f.h.engine, list, fonts);
  // A single item: the canvas itself adds nothing to the list.
  ASSERT_EQ(list.items().size(), 1u);
  EXPECT_EQ(list.items()[0].kind, DrawList::Kind::Text);
  EXPECT_EQ(list.items()[0].layer, 1);
  EXPECT_EQ(list.items()[0].order, 3);
  const auto& text = list.texts()[0];
  EXPECT_EQ(text.run.text, "Hi");
  EXPECT_EQ(text.run.pixelSize, 50);
  EXPECT_EQ(text.run.color, (engine::Color{0, 1, 0, 1}));
  // The 400x100 rect centred in 1080x1920 spans x 340 to 740 and y 910 to 1010. With TopLeft the
  // run starts at its corner, so no measured width enters the expected value.
  EXPECT_EQ(text.topLeft, (engine::Vec2{340, 1010}));
}

}  // namespace

namespace {

// A scene built from its file but not live, as start-up's check builds it.
std::unique_ptr<engine::Scene> BuiltScene(engine::Engine& eng, const std::string& objects) {
  // The caller owns the scene; it is never handed to the engine's world, from which only the
  // registry of component types is taken.
  auto scene = std::make_unique<engine::Scene>("Test");
  engine::ObjectTreeBuilder builder(*scene, "Test.json", eng.registry());
  // Not fatal, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(builder.BuildScene(engine::Json::parse(R"({"objects":[)" + objects + "]}")))
      << builder.error();
  return scene;
}

}  // namespace

// Start-up lays out the main scene's texts before the scene is live, so that
// the first frame finds their fonts open: only texts the frame would draw
// (under an active canvas, active themselves) open any.
TEST(PrepareTexts, OpensTheFontsOfTheTextsAFrameWouldDraw) {
  testing_support::HeadlessEngine h;
  // The flag goes on the canvas only; the text below stays active itself, so the inactive case
  // tests what it inherits.
  auto canvas = [](bool active, const std::string& text) {
    return std::string(R"({"name":"C","active":)") + (active ? "true" : "false") +
           R"(,"components":[{"type":"Canvas"}],"children":[{"name":"T","components":[)" +
           ui_test::Rt(R"("sizeDelta":[400,100])") + R"(,{"type":"UIText","text":")" + text +
           R"(","fontSize":40}]}]})";
  };
  struct Case {
    const char* name;
    std::string objects;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"an active text", canvas(true, "Play"), true},
      {"under an inactive canvas", canvas(false, "Play"), false},
      {"an empty text", canvas(true, ""), false},
      {"no canvas", R"({"name":"T","components":[{"type":"UIText","text":"Play"}]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = BuiltScene(*h.engine, c.objects);
    // Fresh for each case, or fonts opened by the first would make the later ones look opened too.
    engine::Fonts fonts;
    engine::PrepareTextsOf(*scene, {540, 960}, fonts);
    EXPECT_EQ(fonts.ok(), c.opened);
    // Preparing must leave the scene out of the world.
    EXPECT_TRUE(h.engine->world().scenes().empty()) << "the scene went live";
  }
}
