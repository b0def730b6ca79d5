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
  UIPixels() : h(Config(dir)) {
    h.engine->AddSystem(std::make_unique<engine::UISystem>(*h.engine));
    h.engine->AddSystem(std::make_unique<engine::RenderSystem>(*h.engine));
    render = h.engine->FindSystem<engine::RenderSystem>();
  }
  static engine::EngineConfig Config(const testing_support::TempDir& dir) {
    engine::EngineConfig c = ui_test::ViewOf(540, 960);
    c.screenshots.push_back({0, (dir / "shot.png").string()});
    return c;
  }
  // Colour under a view pixel (origin bottom left).
  std::array<std::uint8_t, 4> At(const engine::Image& img, int vx, int vy) const {
    const engine::ViewRect v = render->viewRect();
    return img.At(v.x + vx, v.y + v.height - 1 - vy);
  }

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
  EXPECT_EQ(At(img, 180, 480), red);
  EXPECT_EQ(At(img, 265, 480), red);
  EXPECT_NE(At(img, 275, 480), red);
  EXPECT_NE(At(img, 360, 480), red);
  EXPECT_NE(At(img, 180, 535), red);  // above the bar
}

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
      if (p[1] > 200 && p[0] < 60 && p[2] < 60) ++green;
    }
  EXPECT_GT(green, 500);
  // Nothing green far from the rect.
  for (int x = 0; x < 540; x += 7) EXPECT_LT(At(img, x, 100)[1], 200);
}

}  // namespace
