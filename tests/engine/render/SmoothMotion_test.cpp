// Drawing between physics steps: a body and a camera that follows it in its
// per-frame step are drawn where they were one step ago plus the fraction of a
// step the clock has run, so their drawn motion is even at any frame rate, while
// their transforms stay on the step poses that code reads.
#include "engine/render/SmoothMotion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Vec3;

// Keeps its object one unit below the object named "Ball", as a camera does.
class Follow final : public engine::Behaviour {
  ENGINE_COMPONENT(Follow)
 protected:
  void OnUpdate() override {
    if (engine::GameObject* ball = engine::Engine::Get().world().Find("Ball"))
      transform().SetPosition({0, ball->transform().position().y - 1, -10});
  }
};

constexpr float kSpeed = 3;  // units per second, upward

struct Climb {
  explicit Climb(double frameTime, std::vector<engine::Screenshot> shots = {})
      : h(Config(frameTime, std::move(shots))) {
    h.engine->registry().Register<Follow>();
    h.engine->AddSystem(std::make_unique<engine::PhysicsSystem>());
    h.engine->AddSystem(std::make_unique<engine::RenderSystem>(*h.engine));
    std::string error;
    EXPECT_TRUE(h.LoadScene("Climb", R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "position": [0, -1, -10], "components": [
          {"type": "Camera", "orthographicSize": 5, "backgroundColor": "#000000"},
          {"type": "Follow"}, {"type": "SmoothMotion"}]},
        {"name": "Ball", "components": [
          {"type": "RigidBody2D", "gravityScale": 0, "mass": 1, "angularDamping": 0},
          {"type": "SmoothMotion"}],
         "children": [{"name": "Dot", "components": [
          {"type": "SpriteRenderer", "kind": "Circle", "size": [0.5, 0.5], "color": "#FFFFFF"}]}]},
        {"name": "Marker", "position": [1.5, 2.5, 0], "components": [
          {"type": "SpriteRenderer", "kind": "Box", "size": [0.3, 0.3], "color": "#FF0000"}]}
      ]})",
                            &error))
        << error;
    ball = h.world().Find("Ball");
    camera = h.world().Find("Camera");
    ball->GetComponent<engine::RigidBody2D>()->SetVelocity({0, kSpeed});
  }
  static engine::EngineConfig Config(double frameTime, std::vector<engine::Screenshot> shots) {
    engine::EngineConfig c;
    c.fixedDeltaTime = frameTime;
    c.screenshots = std::move(shots);
    return c;
  }
  Vec3 Drawn(engine::GameObject* o) {
    return o->GetComponent<engine::SmoothMotion>()->Drawn(
        h.engine->FindSystem<engine::PhysicsSystem>()->stepFraction());
  }

  testing_support::HeadlessEngine h;
  engine::GameObject* ball = nullptr;
  engine::GameObject* camera = nullptr;
};

TEST(SmoothMotion, DrawnMotionIsEvenAtEveryFrameRateWhileTransformsKeepTheStepPoses) {
  for (double rate : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(std::to_string(rate) + " Hz");
    Climb c(1 / rate);
    c.h.Frames(10);
    double lastBall = c.Drawn(c.ball).y, lastCamera = c.Drawn(c.camera).y;
    for (int f = 0; f < 60; ++f) {
      c.h.Frames(1);
      const Vec3 ball = c.Drawn(c.ball);
      EXPECT_NEAR(ball.y - lastBall, kSpeed / rate, 1e-4) << "frame " << f;
      EXPECT_NEAR(c.Drawn(c.camera).y - lastCamera, kSpeed / rate, 1e-4) << "frame " << f;
      lastBall = ball.y;
      lastCamera = c.Drawn(c.camera).y;
      // Code reads a whole number of steps; the drawing is less than one step behind.
      const double steps = c.ball->transform().position().y / (kSpeed * 0.02);
      EXPECT_NEAR(steps, std::round(steps), 1e-3);
      EXPECT_GE(c.ball->transform().position().y - ball.y, -1e-5);
      EXPECT_LE(c.ball->transform().position().y - ball.y, kSpeed * 0.02 + 1e-5);
    }
  }
}

TEST(SmoothMotion, JumpsAreDrawnAsJumps) {
  Climb c(1 / 60.0);
  c.h.Frames(30);
  // A body that code moves is drawn where code put it, in that very frame.
  c.ball->transform().SetPosition({2, 40, 0});
  c.h.Frames(1);
  EXPECT_EQ(c.Drawn(c.ball).xy(), (engine::Vec2{2, 40}));
  c.h.Frames(1);
  EXPECT_GE(c.Drawn(c.ball).y, 40) << "and goes on from there";
  EXPECT_LE(c.Drawn(c.ball).y, c.ball->transform().position().y);
  // The follower is moved by code every frame: its jumps are announced.
  c.camera->GetComponent<Follow>()->enabled = false;
  c.camera->transform().SetPosition({0, 0, -10});
  c.camera->GetComponent<engine::SmoothMotion>()->Jump();
  c.h.Frames(1);
  EXPECT_EQ(c.Drawn(c.camera), (Vec3{0, 0, -10}));
}

// What lies below a smoothly drawn object is drawn with it, a camera that
// follows a body keeps it on the same pixels frame after frame, and the world
// scrolls past evenly.
TEST(SmoothMotion, ABodysChildrenMoveWithItAndAFollowingCameraHoldsItStill) {
  std::vector<engine::Screenshot> shots;
  for (std::uint64_t f = 20; f < 32; ++f) shots.push_back({f, ""});
  Climb c(1 / 144.0, shots);
  c.h.Frames(20);
  auto* render = c.h.engine->FindSystem<engine::RenderSystem>();
  // The middle of the pixels of one colour: white (the ball's dot) or red.
  auto centre = [](const engine::Image& img, bool red) {
    double sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const auto p = img.At(x, y);
        if (p[0] > 128 && (p[1] > 128) != red) {
          sumX += x;
          sumY += y;
          ++count;
        }
      }
    EXPECT_GT(count, 0);
    return engine::Vec2{static_cast<float>(sumX / count), static_cast<float>(sumY / count)};
  };
  double lastMarker = -1;
  for (int f = 0; f < 12; ++f) {
    c.h.Frames(1);
    const engine::Image img = render->ReadPixels();
    // 96 pixels a unit: the ball one unit above the middle of the 540x960 view.
    const engine::Vec2 dot = centre(img, false);
    EXPECT_NEAR(dot.x, 270, 0.5) << "frame " << f;
    EXPECT_NEAR(dot.y, 480 - 96, 0.5) << "frame " << f;
    // Image rows grow downward: the marker goes down the view as the camera climbs.
    const double marker = centre(img, true).y;
    if (lastMarker >= 0) {
      EXPECT_NEAR(marker - lastMarker, kSpeed / 144 * 96, 0.5) << "frame " << f;
    }
    lastMarker = marker;
  }
}

}  // namespace
