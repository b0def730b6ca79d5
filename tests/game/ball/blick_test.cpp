/*
 * Checks that a tap in infinity mode plays a glint at the ball and marks the pressed point, with
 * the glint objects used in turn. The frame after a press places the glint the model's index
 * points to, restarts its animation and moves the index on. In level mode a tap leaves the index
 * and the animators alone.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/game/ball/BallFixture.h"

using ball_test::Game;

namespace {

TEST(Glints, FourTapsWithThreeGlintsUseZeroOneTwoZero) {
  Game g;
  ASSERT_EQ(g.glints().blick.size(), 3u);
  EXPECT_FALSE(g.glints().gameObject()->activeSelf()) << "glints start hidden";
  g.StartRun(false);
  EXPECT_TRUE(g.glints().gameObject()->activeSelf());
  // Three glints serve four taps, so the index wraps and the fourth tap takes glint 0 again.
  const int expectedGlint[] = {0, 1, 2, 0};
  const int pressX[] = {100, 400, 150, 500};
  for (int tap = 0; tap < 4; ++tap) {
    // Another height for each tap, so a glint left at its former place is noticed.
    const float y = 1.0f + static_cast<float>(tap);
    g.PlaceBall(0.5f, y);
    g.Frames(1);
    g.Press(pressX[tap], 600);
    g.Frames(1);
    engine::GameObject* glint =
        g.glints().blick[static_cast<std::size_t>(expectedGlint[tap])].get();
    const engine::Vec3 ball = g.ballObject().transform().position();
    EXPECT_EQ(glint->transform().position(), (engine::Vec3{ball.x, ball.y, 0})) << "tap " << tap;
    const engine::Vec3 p =
        engine::Camera::Main()->ScreenToWorld({static_cast<float>(pressX[tap]), 600, 0});
    const engine::Vec3 circle = glint->FindChild("Circle")->transform().position();
    EXPECT_NEAR(circle.x, p.x, 1e-5f) << "the circle marks the pressed point";
    EXPECT_NEAR(circle.y, p.y, 1e-5f);
    EXPECT_NEAR(circle.z, 0, 1e-5f);
    EXPECT_EQ(glint->transform().rotation(), (engine::Quat{0, 0, 1, 0}));
    EXPECT_TRUE(glint->GetComponent<engine::Animator>()->GetBool("Tap"));
    // After the frame the index already names the next glint: 0 becomes 1, 1 becomes 2, 2 becomes
    // 0.
    EXPECT_EQ(g.glintModel().index, (expectedGlint[tap] + 1) % 3);
    g.Frames(10);
  }
}

TEST(Glints, AReusedGlintRestartsAtTheNewPlace) {
  Game g;
  g.StartRun(false);
  // Three taps use each glint once, which brings the index back to 0 and makes the next tap reuse
  // the first. The frames between them give its animation time to end.
  for (int tap = 0; tap < 3; ++tap) {
    g.Press(100);
    g.Frames(12);
  }
  engine::Animator* first = g.glints().blick[0]->GetComponent<engine::Animator>();
  ASSERT_EQ(first->currentState(), "Glint");
  ASSERT_FLOAT_EQ(first->normalizedTime(), 1) << "the first glint has played out";
  g.Press(400);
  g.Frames(1);
  EXPECT_EQ(first->currentState(), "Glint");
  EXPECT_LT(first->normalizedTime(), 0.1f);
}

TEST(Glints, LevelModeShowsNone) {
  Game g;
  g.StartRun(true);
  EXPECT_FALSE(g.glints().gameObject()->activeSelf());
  g.Press(100);
  g.Frames(1);
  EXPECT_EQ(g.glintModel().index, 0);
  for (auto& glint : g.glints().blick)
    EXPECT_FALSE(glint->GetComponent<engine::Animator>()->GetBool("Tap"));
}

TEST(Glints, TheViewStaysOnAfterAnInfinityRunButLevelModeStartsNoGlint) {
  Game g;
  g.StartRun(false);
  g.Press(100);
  g.Frames(1);
  ASSERT_EQ(g.glintModel().index, 1);
  // Switched in the middle of the run, so the view is still active from infinity mode and only the
  // check of the mode keeps the glint from starting.
  g.model().LevelMode = true;
  g.Press(100);
  g.Frames(1);
  EXPECT_TRUE(g.glints().gameObject()->activeSelf());
  EXPECT_EQ(g.glintModel().index, 1);
}

TEST(Glints, EveryDrawGivesTheHalfTurnZeroIncluded) {
  // The rotation must not depend on the draw: both ends of the range give the same half turn about
  // z as the values between.
  for (float r : {0.0f, 1e-6f, 0.3f, 1.0f})
    EXPECT_EQ(BlickController::Turn(r), (engine::Quat{0, 0, 1, 0})) << r;
}

}  // namespace
