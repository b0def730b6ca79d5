/*
 * Checks the arithmetic that leads from window pixels to view pixels and between view pixels and
 * the world. Tables pin the letterbox rectangle for several target sizes and the conversion of a
 * target point, whose y counts from the top, to a view point, whose y counts from the bottom. The
 * camera tests load a scene of three cameras, look up the main one and check its mapping in both
 * directions, first against worked numbers and then as a round trip.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/render/Viewport.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::ViewRect;

// At 1920x1080 the view would be 1080 * 9 / 16 = 607.5 columns wide; 608 is expected, which leaves
// (1920 - 608) / 2 = 656 on either side. A target without width gives an all-zero rectangle.
TEST(Viewport, LetterboxKeepsNineBySixteenCentred) {
  const struct {
    int w, h;
    ViewRect expected;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},     // exactly portrait
      {1000, 960, {230, 0, 540, 960}},  // wide: bars left and right
      {540, 1200, {0, 120, 540, 960}},  // tall: bars top and bottom
      {1920, 1080, {656, 0, 608, 1080}},
      {1081, 1920, {0, 0, 1080, 1920}},  // one spare column: no bar worth a pixel
      {9, 16, {0, 0, 9, 16}},
      {0, 960, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(engine::LetterboxView(c.w, c.h), c.expected);
  }
}

// The view's offset is taken off x and y is flipped: (769.5, 0.5) becomes 769.5 - 230 = 539.5 and
// 960 - 0.5 = 959.5. The left edge at 230 belongs to the view, the right edge at 770 does not.
TEST(Viewport, TargetPointsMapToViewPixelsAndBarsToNothing) {
  const ViewRect view{230, 0, 540, 960};
  const struct {
    float x, y;
    bool inside;
    Vec2 expected;
  } cases[] = {
      {230, 960 - 0.5f, true, {0, 0.5f}},      // bottom-left corner of the view
      {769.5f, 0.5f, true, {539.5f, 959.5f}},  // top-right
      {500, 480, true, {270, 480}},
      {229.9f, 480, false, {}},  // left bar
      {770, 480, false, {}},     // right bar
      {500, -1, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const auto p = engine::TargetToView(view, c.x, c.y);
    ASSERT_EQ(p.has_value(), c.inside);
    if (p) {
      EXPECT_FLOAT_EQ(p->x, c.expected.x);
      EXPECT_FLOAT_EQ(p->y, c.expected.y);
    }
  }
}

struct CameraFixture : render_test::RenderFixture {
  CameraFixture() {
    // Camera at (1, 2), orthographic size 4: 120 view pixels per unit in 540x960.
    std::string error;
    // The two cameras listed before Main each miss one condition, the tag or being active, so a
    // lookup that skips either check finds the wrong one.
    EXPECT_TRUE(h.LoadScene("Cams",
                            R"({"objects":[)"
                            R"({"name":"Other","components":[{"type":"Camera"}]},)"
                            R"({"name":"Off","tag":"MainCamera","active":false,)"
                            R"("components":[{"type":"Camera"}]},)"
                            R"({"name":"Main","tag":"MainCamera","position":[1,2,-10],)"
                            R"("components":[{"type":"Camera","orthographicSize":4}]}]})",
                            &error))
        << error;
  }
};

TEST(Camera, MainIsTheFirstActiveCameraTaggedMainCamera) {
  CameraFixture f;
  engine::Camera* main = engine::Camera::Main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject()->name(), "Main");
  // Off carries the tag but is inactive, and Other is active but has no tag yet, so null is
  // expected and not some other camera.
  main->gameObject()->SetActive(false);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  f.h.world().Find("Other")->SetTag("MainCamera");
  ASSERT_NE(engine::Camera::Main(), nullptr);
  EXPECT_EQ(engine::Camera::Main()->gameObject()->name(), "Other");
}

// The view is 2 * 4 units high, so 960 / 8 = 120 pixels per unit and 540 / 120 / 2 = 2.25 units of
// half width. The point (2, 2.5) lands at 270 + 120 = 390 and 480 + 60 = 540. The pixel's z is the
// distance from the camera: 0 - (-10) = 10.
TEST(Camera, ExactMappingForAKnownCamera) {
  CameraFixture f;
  const engine::Camera* cam = engine::Camera::Main();
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 120.0f);
  EXPECT_FLOAT_EQ(cam->HalfWidth(), 2.25f);
  const struct {
    Vec3 world;
    Vec3 pixel;
  } cases[] = {
      {{1, 2, 0}, {270, 480, 10}},      // the camera's centre
      {{-1.25f, -2, 0}, {0, 0, 10}},    // bottom-left of the view
      {{3.25f, 6, 0}, {540, 960, 10}},  // top-right
      {{2, 2.5f, -10}, {390, 540, 0}},  // a point at the camera's depth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y);
    const Vec3 s = cam->WorldToScreen(c.world);
    EXPECT_NEAR(s.x, c.pixel.x, 1e-3f);
    EXPECT_NEAR(s.y, c.pixel.y, 1e-3f);
    EXPECT_NEAR(s.z, c.pixel.z, 1e-3f);
    const Vec3 w = cam->ScreenToWorld(c.pixel);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    EXPECT_NEAR(w.z, c.world.z, 1e-4f);
  }
}

TEST(Camera, ScreenWorldRoundTripFollowsTheCamera) {
  CameraFixture f;
  engine::Camera* cam = engine::Camera::Main();
  cam->transform().SetPosition({-7.5f, 130.25f, -10});
  cam->orthographicSize = 6.5f;
  // The last point lies outside the 540x960 view: the mapping must not clamp, or it would not come
  // back.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{17.5f, 3, 0}, Vec3{539, 959, 5}, Vec3{-40, 2000, 0}}) {
    const Vec3 back = cam->WorldToScreen(cam->ScreenToWorld(p));
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
  }
}

}  // namespace
