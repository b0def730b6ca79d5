/*
 * Checks the colours that really end up in the rendered image. Scenes are loaded into a headless
 * engine with the UI and render systems added, frames are run, and single pixels are read back and
 * compared at view positions worked out from the layout. Reading back relies on a screenshot being
 * configured for the frame in question. The focus test sets up its own engine, because it reads
 * two later frames and sends input between them.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "tests/engine/ui/UIFixture.h"

namespace {

// The UI drawn through the real renderer: the frame's own render pass with a
// screenshot due, so both systems run their OnRender in engine order.
struct UIPixels : testing::Test {
  // The engine owns both systems; render is just a borrowed pointer, valid as long as h.
  UIPixels() : h(Config(dir)) {
    h.engine->AddSystem(std::make_unique<engine::UISystem>(*h.engine));
    h.engine->AddSystem(std::make_unique<engine::RenderSystem>(*h.engine));
    render = h.engine->FindSystem<engine::RenderSystem>();
  }
  // Static because it runs while h is still being constructed. The screenshot is set for frame 0,
  // the first that Frames(1) runs.
  static engine::EngineConfig Config(const testing_support::TempDir& dir) {
    engine::EngineConfig c = ui_test::ViewOf(540, 960);
    c.screenshots.push_back({0, (dir / "shot.png").string()});
    return c;
  }
  // Colour under a view pixel (origin bottom left).
  std::array<std::uint8_t, 4> At(const engine::Image& img, int vx, int vy) const {
    const engine::ViewRect v = render->viewRect();
    // Image rows count from the top while view y counts up, hence the flip: in a view 960 high, vy
    // 0 is row v.y + 959 and vy 480 is row v.y + 479.
    return img.At(v.x + vx, v.y + v.height - 1 - vy);
  }

  // Declared before h, whose initialiser reads it: members are built in order of declaration.
  testing_support::TempDir dir;
  testing_support::HeadlessEngine h;
  engine::RenderSystem* render = nullptr;
};

TEST_F(UIPixels, HalfFilledImageCoversHalfItsRect) {
  // A 400x200 reference-pixel bar at the centre: 200x100 view pixels,
  // x 170..370, y 430..530; filled from the left to x 270.
  std::string error;
  ASSERT_TRUE(h.LoadScene("Test",
                          R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],)"
                          R"("children":[{"name":"Bar","components":[)" +
                              ui_test::Rt(R"("sizeDelta":[400,200])") +
                              R"(,{"type":"UIImage","color":"#FF0000","fillMethod":"Horizontal",)"
                              R"("fillAmount":0.5}]}]}]})",
                          &error))
      << error;
  h.Frames(1);
  ASSERT_TRUE(render->ok());
  const engine::Image img = render->ReadPixels();
  ASSERT_FALSE(img.empty());
  const std::array<std::uint8_t, 4> red{0xff, 0, 0, 0xff};
  // Samples sit 5 pixels either side of the fill edge at 270, so blending at the edge itself can't
  // decide the result.
  EXPECT_EQ(At(img, 180, 480), red);
  EXPECT_EQ(At(img, 265, 480), red);
  EXPECT_NE(At(img, 275, 480), red);
  EXPECT_NE(At(img, 360, 480), red);
  EXPECT_NE(At(img, 180, 535), red);  // above the bar
}

// The label is 540x200 view pixels, y 380 to 580, which is the area scanned below. The green comes
// from the tag alone, so this also shows markup reaching the screen.
TEST_F(UIPixels, TextIsDrawnInItsRect) {
  std::string error;
  ASSERT_TRUE(h.LoadScene("Test",
                          R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],)"
                          R"("children":[{"name":"Label","components":[)" +
                              ui_test::Rt(R"("sizeDelta":[1080,400])") +
                              R"(,{"type":"UIText","text":"<color=#00FF00>MMMM</color>",)"
                              R"("fontSize":160}]}]}]})",
                          &error))
      << error;
  h.Frames(1);
  const engine::Image img = render->ReadPixels();
  int green = 0;
  for (int y = 380; y < 580; ++y)
    for (int x = 0; x < 540; ++x) {
      const auto p = At(img, x, y);
      // Loose limits, since glyph edges blend with the background.
      if (p[1] > 200 && p[0] < 60 && p[2] < 60) ++green;
    }
  // A low floor among 108000 scanned pixels: it proves that text is there without depending on the
  // exact glyph shapes.
  EXPECT_GT(green, 500);
  // Nothing green far from the rect.
  for (int x = 0; x < 540; x += 7) EXPECT_LT(At(img, x, 100)[1], 200);
}

TEST(UIFocusMark, ARingAroundTheFocusedControlWhileKeysAreUsedGoneAtAPress) {
  testing_support::TempDir dir;
  engine::EngineConfig c = ui_test::ViewOf(540, 960);
  // Frames count from 0: the key goes in before frame 1 and the press before frame 2, and each is
  // read back afterwards.
  c.screenshots = {{1, ""}, {2, ""}};  // drawn, read back, not written
  testing_support::HeadlessEngine h(c);
  h.engine->AddSystem(std::make_unique<engine::UISystem>(*h.engine));
  h.engine->AddSystem(std::make_unique<engine::RenderSystem>(*h.engine));
  auto* render = h.engine->FindSystem<engine::RenderSystem>();
  // A 200x200 reference-pixel button at the centre: view x 220..320, y 430..530.
  std::string error;
  ASSERT_TRUE(h.LoadScene("Test",
                          R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],)"
                          R"("children":[{"name":"Go","components":[)" +
                              ui_test::Rt(R"("sizeDelta":[200,200])") +
                              R"(,{"type":"UIImage","color":"#2040FF"},)"
                              R"({"type":"Button","operation":"Go"}]}]}]})",
                          &error))
      << error;
  engine::InputEvent key;
  key.kind = engine::InputEvent::Kind::Key;
  key.key = engine::Key::Down;
  engine::InputEvent press;
  press.kind = engine::InputEvent::Kind::Press;  // outside the button
  press.x = 10;
  press.y = 10;
  // Reads the latest frame at one point outside the button, so the button's own fill can't be
  // taken for the ring.
  auto ringPixel = [&] {
    const engine::Image img = render->ReadPixels();
    const engine::ViewRect v = render->viewRect();
    // 8 view pixels right of the button's right edge, halfway up.
    return img.At(v.x + 328, v.y + v.height - 1 - 480);
  };
  h.Frames(1);
  // Queued before the frame that is to handle it; the frame before this one ran without input.
  h.engine->QueueInputEvent(key);
  h.Frames(1);
  const auto lit = ringPixel();
  // High red and green with low blue can't come from the button, whose colour is mostly blue.
  EXPECT_GT(lit[0], 200);
  EXPECT_GT(lit[1], 180);
  EXPECT_LT(lit[2], 120) << "the ring's warm light colour";
  h.engine->QueueInputEvent(press);
  h.Frames(1);
  const auto after = ringPixel();
  EXPECT_LT(after[0], 100) << "no ring once a pointer was used";
}

}  // namespace
