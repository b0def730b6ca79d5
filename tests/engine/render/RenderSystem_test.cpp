/*
 * Draws small scenes through the renderer and checks the pixels that come back. A test loads its
 * objects as JSON beside the fixture's camera, draws a frame and compares single pixels within a
 * small tolerance. View coordinates count from the bottom and image rows from the top, so a probe
 * either goes through AtView or gives its row directly. The trail tests also run engine frames
 * before drawing, because a trail gains and loses its points as time passes.
 */
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Vec3;
using render_test::Near;
using render_test::RenderFixture;
using render_test::Rgba;
using render_test::Sprite;

TEST(RenderSystem, BoxCoversTheCameraMappedPixels) {
  RenderFixture f;
  f.Load(Sprite("Box", R"("kind":"Box","size":[1,1],"color":"#FF0000")", "[2,-1,0]"));
  const engine::Image img = f.Draw();
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  // Through the camera's own mapping...
  const Vec3 centre = engine::Camera::Main()->WorldToScreen({2, -1, 0});
  EXPECT_TRUE(Near(f.AtView(img, centre.x, centre.y), Rgba(0xFF0000)));
  // ...and at absolute pixels: 96 px per unit, so the box spans columns
  // 414..510 and rows (from the top) 528..624.
  const struct {
    // The box's centre is at column 270 + 2 * 96 = 462, with 48 pixels to either side. The probes
    // stay at least 2 pixels inside the edges and 4 outside them, so the exact treatment of an
    // edge pixel does not matter.
    int x, y;
    bool inside;
  } probes[] = {{462, 576, true},  {416, 530, true},  {508, 622, true}, {410, 576, false},
                {514, 576, false}, {462, 524, false}, {462, 628, false}};
  for (const auto& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_TRUE(Near(img.At(p.x, p.y), p.inside ? Rgba(0xFF0000) : RenderFixture::kBackground));
  }
}

TEST(RenderSystem, TransformRotatesAndScalesTheShape) {
  RenderFixture f;
  // A 1x1 box scaled to 4 wide and turned 90 degrees stands 4 units tall.
  f.Load(R"({"name":"Bar","rotation":90,"scale":[4,1,1],)"
         R"("components":[{"type":"SpriteRenderer","kind":"Box","color":"#00FF00"}]})");
  const engine::Image img = f.Draw();
  // The bar reaches 2 units, or 192 pixels, from its centre, so 180 pixels up is still inside. The
  // same distance sideways is far outside, since the turned bar is only 48 pixels wide on each
  // side; without the rotation the two results would swap.
  EXPECT_TRUE(Near(f.AtView(img, 270, 480 + 180), Rgba(0x00FF00)));  // 1.9 units up
  EXPECT_TRUE(Near(f.AtView(img, 270 + 180, 480), RenderFixture::kBackground));
}

TEST(RenderSystem, LetterboxBarsAreBlackAndTheViewHasTheBackground) {
  struct Case {
    int width, height;
    engine::ViewRect view;
    std::vector<std::pair<int, int>> bars;
  };
  const std::vector<Case> cases = {
      {1000, 960, {230, 0, 540, 960}, {{5, 480}, {229, 480}, {770, 10}, {995, 950}}},
      {540, 1200, {0, 120, 540, 960}, {{270, 5}, {10, 119}, {270, 1080}, {530, 1195}}},
      {540, 960, {0, 0, 540, 960}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    RenderFixture f(c.width, c.height);
    // A wide box crosses the whole view: it must stop at the bars.
    f.Load(Sprite("Wide", R"("kind":"Box","size":[100,1],"color":"#FFFF00")"));
    // The view rectangle has to be right before the first Draw call, as it is read here ahead of
    // one.
    EXPECT_EQ(f.render->viewRect(), c.view);
    // Input reports the size of the view and not of the target: a 1000x960 target still gives 540
    // by 960.
    EXPECT_EQ(f.h.engine->input().screenWidth(), 540);
    EXPECT_EQ(f.h.engine->input().screenHeight(), 960);
    const engine::Image img = f.Draw();
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    for (auto [x, y] : c.bars) EXPECT_TRUE(Near(img.At(x, y), Rgba(0x000000))) << x << "," << y;
    // These two probes lie just inside the left and right edges of the view, so the box must be
    // cut at the bars and not earlier. At 96 pixels per unit it covers 48 rows either side of the
    // middle, which leaves row 100 to the background.
    EXPECT_TRUE(Near(img.At(c.view.x + 2, c.view.y + 480), Rgba(0xFFFF00)));
    EXPECT_TRUE(Near(img.At(c.view.x + c.view.width - 3, c.view.y + 480), Rgba(0xFFFF00)));
    EXPECT_TRUE(Near(img.At(c.view.x + 270, c.view.y + 100), RenderFixture::kBackground));
  }
}

// Both shapes cover the centre of the view, so the colour there tells which was drawn last. They
// are of different kinds, so the order must hold between a circle and a box too. With equal orders
// the object that comes later in the scene wins.
TEST(RenderSystem, HigherSortingOrderDrawsOnTopThenLaterCreated) {
  struct Case {
    const char* name;
    int firstOrder, secondOrder;
    unsigned expected;  // colour at the overlap
  };
  const Case cases[] = {
      {"first has the higher order", 1, 0, 0xFF0000},
      {"second has the higher order", 0, 1, 0x0000FF},
      {"equal orders: the later one", 3, 3, 0x0000FF},
      {"negative orders", -1, -2, 0xFF0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFixture f;
    f.Load(Sprite("First", R"("kind":"Circle","size":[2,2],"color":"#FF0000","sortingOrder":)" +
                               std::to_string(c.firstOrder)) +
           "," +
           Sprite("Second", R"("kind":"Box","size":[2,2],"color":"#0000FF","sortingOrder":)" +
                                std::to_string(c.secondOrder)));
    EXPECT_TRUE(Near(f.AtView(f.Draw(), 270, 480), Rgba(c.expected)));
  }
}

TEST(RenderSystem, SpriteAssetOverridesTheInlineShape) {
  RenderFixture f;
  // Has to come before the scene is loaded: a sprite reference whose file is missing fails the
  // load.
  f.h.AddContent("Sprites/Dot.json", R"({"kind":"Circle","size":[2,2]})");
  f.Load(Sprite("S", R"("kind":"Box","size":[2,2],"sprite":"Sprites/Dot","color":"#FFFFFF")"));
  auto* s = f.h.world().Find("S")->GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(s->sprite);
  // The box's corner (0.9, 0.9) lies outside the unit circle.
  const float corner = 0.9f * 96;
  engine::Image img = f.Draw();
  EXPECT_TRUE(Near(f.AtView(img, 270, 480), Rgba(0xFFFFFF)));
  EXPECT_TRUE(Near(f.AtView(img, 270 + corner, 480 + corner), RenderFixture::kBackground));
  // The inline shape is kept while an asset overrides it, so taking the asset away brings the box
  // and its corner back.
  s->SetSprite(nullptr);
  img = f.Draw();
  EXPECT_TRUE(Near(f.AtView(img, 270 + corner, 480 + corner), Rgba(0xFFFFFF)));
}

TEST(RenderSystem, MissingSpriteAssetFailsTheSceneNamingTheFile) {
  RenderFixture f;
  std::string error;
  const std::string doc =
      std::string(R"({"objects":[)") + Sprite("S", R"("sprite":"Sprites/Nowhere")") + "]}";
  // The scene refers to the sprite without an extension, while the error has to name the file with
  // its .json ending.
  EXPECT_FALSE(f.h.LoadScene("Bad", doc, &error));
  EXPECT_NE(error.find("Nowhere.json"), std::string::npos) << error;
}

TEST(RenderSystem, ColourFromCodeAndFromAnimationTracks) {
  RenderFixture f;
  f.Load(Sprite("S", R"("kind":"Box","size":[2,2],"color":"#FFFFFF")"));
  auto* s = f.h.world().Find("S")->GetComponent<engine::SpriteRenderer>();
  s->SetColor({0, 1, 0, 1});
  EXPECT_TRUE(Near(f.AtView(f.Draw(), 270, 480), Rgba(0x00FF00)));
  const float red[] = {1, 0, 0, 1};
  EXPECT_TRUE(s->SetAnimatedProperty("color", red));
  EXPECT_TRUE(Near(f.AtView(f.Draw(), 270, 480), Rgba(0xFF0000)));
  // Half transparent white over the background blends halfway.
  const float halfWhite[] = {1, 1, 1, 0.5f};
  EXPECT_TRUE(s->SetAnimatedProperty("color", halfWhite));
  // Each channel is the mean of 255 and the background: (255 + 16) / 2 is about 0x88, (255 + 32) /
  // 2 about 0x90 and (255 + 48) / 2 about 0x98. The target itself stays opaque.
  EXPECT_TRUE(Near(f.AtView(f.Draw(), 270, 480), {0x88, 0x90, 0x98, 0xff}, 3));
  // A property the component does not have is refused with false, even though the values are well
  // formed.
  EXPECT_FALSE(s->SetAnimatedProperty("fillAmount", red));
}

TEST(RenderSystem, InactiveObjectsAndNoMainCameraDrawNoWorld) {
  RenderFixture f;
  f.Load(Sprite("S", R"("kind":"Box","size":[2,2],"color":"#FFFFFF")"));
  engine::GameObject* s = f.h.world().Find("S");
  s->SetActive(false);
  EXPECT_TRUE(Near(f.AtView(f.Draw(), 270, 480), RenderFixture::kBackground));
  s->SetActive(true);
  // The background colour belongs to the camera, so without a main camera the view turns black
  // instead of keeping 0x102030.
  f.h.world().Find("Camera")->SetTag("Untagged");
  EXPECT_TRUE(Near(f.AtView(f.Draw(), 270, 480), Rgba(0x000000)));
}

TEST(RenderSystem, UiLayerDrawsOverTheWorldAndTheListIsClearedAfterTheFrame) {
  RenderFixture f;
  f.Load(Sprite("S", R"("kind":"Box","size":[2,2],"color":"#FFFFFF","sortingOrder":100)"));
  const engine::DrawVertex quad[] = {{{250, 460}, {0, 0, 1, 1}},
                                     {{290, 460}, {0, 0, 1, 1}},
                                     {{290, 500}, {0, 0, 1, 1}},
                                     {{250, 500}, {0, 0, 1, 1}}};
  // Two triangles that share the diagonal from corner 0 to corner 2 make up the quad.
  const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
  // The quad goes in on layer 1 with -5, far below the sprite's sorting order of 100, and must
  // still end up on top: the layer counts before the order.
  f.render->drawList().AddTriangles(1, -5, quad, indices);
  engine::Image img = f.Draw();
  EXPECT_TRUE(Near(f.AtView(img, 270, 480), Rgba(0x0000FF)));
  // The list holds one frame's worth of triangles. Whoever wants them on the screen again has to
  // add them again, and the second draw shows the white box uncovered.
  EXPECT_TRUE(f.render->drawList().items().empty());
  img = f.Draw();
  EXPECT_TRUE(Near(f.AtView(img, 270, 480), Rgba(0xFFFFFF)));
}

// Counts text-coloured pixels left and right of the anchor column on the
// anchor's row band.
std::pair<int, int> InkAround(RenderFixture& f, const engine::Image& img, float anchorX) {
  int left = 0, right = 0;
  for (int y = 480 - 40; y < 480 + 40; ++y)
    for (int x = 0; x < 540; ++x) {
      const auto px = f.AtView(img, static_cast<float>(x), static_cast<float>(y));
      // The background's red is 0x10, so the first test leaves it out along with faint glyph
      // edges; the second leaves out white, whose green is high. Only clearly red pixels count.
      if (px[0] > 0x80 && px[1] < 0x40) (static_cast<float>(x) < anchorX ? left : right)++;
    }
  return {left, right};
}

TEST(TextMesh, DrawsTextAlignedAtItsPosition) {
  struct Case {
    const char* alignment;
    bool inkLeft, inkRight;
  };
  // The alignment names the side of the text that sits at the anchor, so Left puts the ink to the
  // right of it.
  const Case cases[] = {{"Left", false, true}, {"Center", true, true}, {"Right", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    RenderFixture f;
    f.Load(std::string(R"({"name":"T","components":[{"type":"TextMesh","text":"HELLO",)") +
           R"("fontSize":0.6,"color":"#FF0000","alignment":")" + c.alignment + R"("}]})");
    const auto [left, right] = InkAround(f, f.Draw(), 270);
    // Up to 20 pixels are let pass as no ink, so a glyph edge that strays over the anchor column
    // does not decide the case.
    EXPECT_EQ(left > 20, c.inkLeft) << left;
    EXPECT_EQ(right > 20, c.inkRight) << right;
  }
}

TEST(TextMesh, AnimatedColourAndBoundedTextCache) {
  RenderFixture f;
  f.Load(R"({"name":"T","components":[{"type":"TextMesh","text":"0","fontSize":0.6}]})");
  auto* t = f.h.world().Find("T")->GetComponent<engine::TextMesh>();
  const float red[] = {1, 0, 0, 1};
  EXPECT_TRUE(t->SetAnimatedProperty("color", red));
  const auto [left, right] = InkAround(f, f.Draw(), 270);
  EXPECT_GT(left + right, 20);
  // The numbers from 0 up are all different texts, 40 more than the cache may hold. The size must
  // end exactly at the capacity, which shows that the cache filled up and then gave up entries for
  // new ones.
  for (int i = 0; i < static_cast<int>(engine::RenderSystem::kTextCacheCapacity) + 40; ++i) {
    t->SetText(std::to_string(i));
    f.Draw();
  }
  EXPECT_EQ(f.render->textCacheSize(), engine::RenderSystem::kTextCacheCapacity);
}

// A trail behind an object moved by hand, one step per frame.
struct TrailFixture : RenderFixture {
  TrailFixture() {
    // The end colour is the same red with an alpha of 0, so the trail fades by transparency and
    // lets the background through.
    Load(R"({"name":"Ball","position":[-2,0,0],"components":[{"type":"TrailRenderer",)"
         R"("time":0.5,"width":0.5,"startColor":"#FF0000","endColor":"#FF000000",)"
         R"("minVertexDistance":0.01}]})");
    ball = h.world().Find("Ball");
    trail = ball->GetComponent<engine::TrailRenderer>();
  }
  void Move(int frames, float dx) {
    for (int i = 0; i < frames; ++i) {
      Vec3 p = ball->transform().position();
      ball->transform().SetPosition({p.x + dx, p.y, p.z});
      // The frame runs after the move, so the trail sees the new position in the same step. One
      // large move would not do: points are recorded frame by frame.
      h.Frames(1);
    }
  }
  engine::GameObject* ball = nullptr;
  engine::TrailRenderer* trail = nullptr;
};

TEST(TrailRenderer, PointsExpireAfterTheirTime) {
  TrailFixture f;
  f.Move(60, 0.05f);  // one second of movement at 60 frames a second
  ASSERT_FALSE(f.trail->points().empty());
  // Ages are measured against the end of the last frame, which is its time plus its length. The
  // small margin in the check below allows for rounding.
  const double now = f.h.engine->time().time + f.h.engine->time().deltaTime;
  // Only the last half second is kept: about 30 points.
  EXPECT_NEAR(static_cast<double>(f.trail->points().size()), 30.0, 1.0);
  for (const auto& p : f.trail->points()) EXPECT_LE(now - p.time, 0.5 + 1e-9);
  // 35 frames are about 0.58 seconds, longer than the half second a point lives, so even the
  // newest one has expired.
  f.Move(35, 0.0f);  // standing still adds nothing; the old points run out
  EXPECT_TRUE(f.trail->points().empty());
}

TEST(TrailRenderer, ClearEmittingAndSetTime) {
  TrailFixture f;
  f.Move(10, 0.05f);
  // Each step of 0.05 exceeds the minimum distance of 0.01, so each frame adds one point; the
  // starting position adds none of its own.
  EXPECT_EQ(f.trail->points().size(), 10u);
  f.trail->Clear();
  EXPECT_TRUE(f.trail->points().empty());
  f.trail->emitting = false;
  f.Move(10, 0.05f);
  EXPECT_TRUE(f.trail->points().empty());
  f.trail->emitting = true;
  f.trail->SetTime(0.1f);
  EXPECT_FLOAT_EQ(f.trail->time(), 0.1f);
  f.Move(30, 0.05f);
  // At 60 frames a second, 0.1 seconds hold 6 points; the margin covers a point right at the
  // limit.
  EXPECT_NEAR(static_cast<double>(f.trail->points().size()), 6.0, 1.0);
  // Moving less than the minimum vertex distance records nothing new.
  f.trail->minVertexDistance = 1.0f;
  // After a clear there is no earlier point to measure from, so the first step is recorded at
  // once. The five steps cover only 0.25 units, less than the minimum of 1, so nothing follows it.
  f.trail->Clear();
  f.Move(5, 0.05f);
  EXPECT_EQ(f.trail->points().size(), 1u);
}

TEST(TrailRenderer, DrawsAStripBehindTheObjectThatFades) {
  TrailFixture f;
  f.Move(30, 0.1f);  // from x=-2 to x=1 in half a second
  const engine::Image img = f.Draw();
  const Vec3 head = f.ball->transform().position();
  const auto at = [&](float worldX) {
    const Vec3 s = engine::Camera::Main()->WorldToScreen({worldX, head.y, 0});
    return f.AtView(img, s.x, s.y);
  };
  // The trail is 30 * 0.1 = 3 units long and its age grows evenly along it. The first sample is
  // about 2 frames old, hence nearly full red, and the second is halfway through its life, hence
  // about half transparent.
  const auto nearHead = at(head.x - 0.2f), middle = at(head.x - 1.5f);
  EXPECT_GT(nearHead[0], 0xC0);  // almost the start colour
  EXPECT_GT(middle[0], RenderFixture::kBackground[0] + 0x20);
  EXPECT_LT(middle[0], nearHead[0]);                                 // fading towards the end
  EXPECT_TRUE(Near(at(head.x + 0.5f), RenderFixture::kBackground));  // nothing ahead
  // Beyond the half-second tail: nothing.
  EXPECT_TRUE(Near(at(head.x - 3.5f), RenderFixture::kBackground));
}

// A trail that lives long (the level-complete one lives 100 s) hardly ages; with
// fadeAlongLength it still narrows and fades from its head to its tail.
TEST(TrailRenderer, ALongLivedTrailFadesAlongItsLengthWhenAsked) {
  for (bool alongLength : {false, true}) {
    SCOPED_TRACE(alongLength ? "along its length" : "by age only");
    TrailFixture f;
    // The 30 frames below take half a second, only 0.5% of this lifetime, so fading by age alone
    // leaves the whole trail close to its start colour.
    f.trail->SetTime(100);
    f.trail->fadeAlongLength = alongLength;
    f.Move(30, 0.1f);  // from x=-2 to x=1
    const engine::Image img = f.Draw();
    const Vec3 head = f.ball->transform().position();
    const auto red = [&](float worldX) {
      const Vec3 s = engine::Camera::Main()->WorldToScreen({worldX, head.y, 0});
      return static_cast<int>(f.AtView(img, s.x, s.y)[0]);
    };
    // The last sample lies just inside the tail, near where the movement began at x = -2. All
    // three are on the trail's centre line, which stays covered while the strip narrows.
    const int nearHead = red(head.x - 0.2f), middle = red(head.x - 1.5f),
              nearTail = red(-2 + 0.15f);
    EXPECT_GT(nearHead, 0xC0);
    if (alongLength) {
      // Halfway along, the red is roughly the mean of 255 and the background's 16, well over 0x30
      // below the value near the head.
      EXPECT_LT(middle, nearHead - 0x30);
      EXPECT_LT(nearTail, RenderFixture::kBackground[0] + 0x20) << "almost gone at the tail";
    } else {
      EXPECT_GT(middle, 0xC0) << "a pillar of one shade";
      EXPECT_GT(nearTail, 0xC0);
    }
  }
}

// Settings such as the time and the width go with the copy, but recorded points do not; otherwise
// a new object would show a strip along the path of the one it was copied from.
TEST(TrailRenderer, TemplateCopiesStartWithoutPoints) {
  TrailFixture f;
  f.Move(10, 0.05f);
  engine::GameObject* copy = f.h.world().Instantiate(*f.ball);
  auto* t = copy->GetComponent<engine::TrailRenderer>();
  EXPECT_TRUE(t->points().empty());
  EXPECT_FLOAT_EQ(t->time(), 0.5f);
  EXPECT_FLOAT_EQ(t->width, 0.5f);
}

}  // namespace
