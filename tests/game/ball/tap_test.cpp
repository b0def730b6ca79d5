/*
 * Follows a tap from the pressed pixel to the ball's velocity, and checks what resetting the ball
 * and its model changes. A press is read by the next frame, which compares it with half the screen
 * width, stores the side in the model's move, broadcasts TapLeft or TapRight and sets the ball
 * moving. Some tests skip the input and call SetTapMove or StartOver directly, after setting the
 * model to the state they need.
 */
#include <gtest/gtest.h>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using Enums::BallMove;

namespace {

// A screen width in pixels, the x of the press, and the one event that press must produce.
struct TapCase {
  int width;
  int x;
  Enums::EventName expected;
};

class TapSide : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapSide, PressSideDecidesTheBroadcast) {
  const TapCase c = GetParam();
  Game g;
  ASSERT_TRUE(g.started);
  // Set before the press, because the dividing line is derived from the width.
  g.eng().input().SetScreenSize(c.width, 960);
  ball_test::EventRecorder& rec = g.Recorder();
  g.StartRun();
  g.Press(c.x);
  g.Frames(1);
  // Compares the whole list, so a second event or one for the other side fails as well.
  EXPECT_EQ(rec.Taps(), std::vector<Enums::EventName>{c.expected});
  EXPECT_EQ(g.ballModel().move,
            c.expected == Enums::EventName::TapLeft ? BallMove::Left : BallMove::Right);
}

// Half the width is a whole-number division, and a press exactly on it counts as right: 541 / 2 is
// 270, so 270 goes right and 269 left, just as with a width of 540.
INSTANTIATE_TEST_SUITE_P(
    HalfWidth, TapSide,
    ::testing::Values(TapCase{540, 270, Enums::EventName::TapRight},  // exactly half: right
                      TapCase{540, 269, Enums::EventName::TapLeft},   // just below half
                      TapCase{540, 0, Enums::EventName::TapLeft},     // left edge
                      TapCase{540, 539, Enums::EventName::TapRight},  // right edge
                      TapCase{541, 270, Enums::EventName::TapRight},  // odd width: the half is 270
                      TapCase{541, 269, Enums::EventName::TapLeft}),
    [](const auto& info) {
      // Built from the numbers because a test name may hold only letters, digits and underscores.
      return "Width" + std::to_string(info.param.width) + "At" + std::to_string(info.param.x);
    });

TEST(TapReader, NoPressNoBroadcastAndAHeldPointerIsOneTap) {
  Game g;
  ball_test::EventRecorder& rec = g.Recorder();
  g.StartRun();
  g.Frames(3);
  EXPECT_TRUE(rec.Taps().empty());
  g.Press(500);
  g.Frames(3);  // held, not pressed again
  EXPECT_EQ(rec.Taps(), std::vector<Enums::EventName>{Enums::EventName::TapRight});
}

TEST(TapReader, DeadBallReadsNoTaps) {
  Game g;
  ball_test::EventRecorder& rec = g.Recorder();
  g.StartRun();
  g.Frames(1);
  // The end of the game is delivered straight to the ball, so the press that follows meets a dead
  // ball without any contact being needed.
  Deliver(nullptr, &g.ball(), 2, Enums::EventName::EndGame);
  g.Press(100);
  g.Frames(1);
  EXPECT_TRUE(rec.Taps().empty());
}

// The tap impulse leaves the ball at direction * forceTap whatever it did before
// and whatever it weighs.
class TapImpulse : public ::testing::TestWithParam<float> {};

// The expected velocity is the direction times forceTap: (-0.3, 0.7) * 8 gives (-2.4, 5.6),
// mirrored in x for the right side. The same numbers for each mass mean that the mass must cancel
// out of the impulse.
TEST_P(TapImpulse, TwoTapsGiveTheVelocityOfOneWhateverTheMass) {
  ball_test::Options o;
  o.ballMass = GetParam();
  Game g(o);
  g.StartRun();
  g.Frames(1);
  ASSERT_FLOAT_EQ(g.body().mass(), GetParam());
  g.PlaceBall(0, 0);
  // A fast sideways fall that has to be wiped out; any remainder would show up in the sums below.
  g.body().SetVelocity({7, -30});
  g.ballModel().move = BallMove::Left;
  g.ball().SetTapMove();
  EXPECT_NEAR(g.body().velocity().x, -2.4f, 1e-4f);
  EXPECT_NEAR(g.body().velocity().y, 5.6f, 1e-4f);
  EXPECT_FLOAT_EQ(g.body().gravityScale(), 0.7f);
  g.ball().SetTapMove();  // at once again: the same, not twice as fast
  EXPECT_NEAR(g.body().velocity().x, -2.4f, 1e-4f);
  EXPECT_NEAR(g.body().velocity().y, 5.6f, 1e-4f);
  g.ballModel().move = BallMove::Right;
  g.ball().SetTapMove();
  EXPECT_NEAR(g.body().velocity().x, 2.4f, 1e-4f);
  EXPECT_NEAR(g.body().velocity().y, 5.6f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Masses, TapImpulse, ::testing::Values(0.25f, 1.0f, 8.0f),
                         [](const auto& info) {
                           // A name cannot hold a decimal point, so 0.25 becomes Mass25Hundredths.
                           // The masses are exact in binary, so the cast loses nothing.
                           return "Mass" + std::to_string(static_cast<int>(info.param * 100)) +
                                  "Hundredths";
                         });

TEST(TapReader, TwoPressesInQuickSuccessionGiveOneTapsVelocity) {
  Game g;
  g.StartRun();
  g.Frames(1);
  g.PlaceBall(0, 0);
  g.Press(500);
  g.Frames(1);
  const engine::Vec2 once = g.body().velocity();
  // The second tap has to replace the velocity: adding to it would give (4.8, 11.2) instead of
  // (2.4, 5.6).
  g.Press(500);
  g.Frames(1);
  EXPECT_NEAR(g.body().velocity().x, once.x, 1e-4f);
  EXPECT_NEAR(g.body().velocity().y, once.y, 1e-4f);
  EXPECT_NEAR(once.x, 2.4f, 1e-4f);
  EXPECT_NEAR(once.y, 5.6f, 1e-4f);
}

TEST(BallModelTest, InitializeResetsTheTapStateButNotTheFlags) {
  Game g;
  BallModel& m = g.ballModel();
  // Each field gets a value other than the one Initialize sets, so a field that was skipped shows
  // up below. endGame and levelCompleteFly are set to true to prove that they survive.
  m.move = BallMove::Left;
  m.forceTap = 3;
  m.power = 99;
  m.levelComplActive = true;
  m.endGame = true;
  m.levelCompleteFly = true;
  m.Initialize();
  EXPECT_EQ(m.move, BallMove::Right);
  EXPECT_EQ(m.forceTap, 8);
  EXPECT_EQ(m.power, 35);
  EXPECT_FALSE(m.levelComplActive);
  EXPECT_TRUE(m.endGame);
  EXPECT_TRUE(m.levelCompleteFly);
}

// StartOver brings back position, motion, trail, visibility and the end and flight flags, but
// leaves power, levelComplActive and move alone. The first half of the test disturbs all of these,
// so that each check can tell a reset from an untouched value.
TEST(StartOver, ResetsTheBallToARestingStartAndKeepsTheRest) {
  Game g;
  g.StartRun();
  g.Frames(1);
  g.PlaceBall(2, 30);
  g.Press(100);
  g.Frames(3);
  g.ballModel().power = 47;
  g.ballModel().levelComplActive = true;
  g.ballModel().move = BallMove::Left;
  g.trail().SetTime(100);
  Deliver(nullptr, &g.ball(), 2, Enums::EventName::EndGame);
  ASSERT_FALSE(g.ballObject().activeSelf());
  // Moved away on all three axes, so the reset has to restore z as well.
  g.model().startGame->transform().SetPosition({1, 2, -10});

  g.ball().StartOver();
  EXPECT_TRUE(g.ballObject().activeSelf());
  EXPECT_FALSE(g.ballModel().endGame);
  EXPECT_FALSE(g.ballModel().levelCompleteFly);
  EXPECT_EQ(g.ballObject().transform().position(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(g.model().startGame->transform().position(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(g.model().startGame->GetComponent<engine::Animator>()->currentState(), "StartGame");
  EXPECT_EQ(g.body().velocity(), (engine::Vec2{0, 0}));
  EXPECT_EQ(g.body().angularVelocity(), 0);
  EXPECT_EQ(g.body().gravityScale(), 0);
  EXPECT_FLOAT_EQ(g.trail().time(), 0.2f);
  // Left as they were.
  EXPECT_EQ(g.ballModel().power, 47);
  EXPECT_TRUE(g.ballModel().levelComplActive);
  EXPECT_EQ(g.ballModel().move, BallMove::Left);

  // Without gravity it rests at the origin until the next tap.
  g.Frames(30);
  EXPECT_NEAR(g.ballObject().transform().position().y, 0, 1e-5f);
}

TEST(CustomInputModule, ReportsTheLeftButtonPointer) {
  Game g;
  // The module is added to an object of its own; it reads the same input as the game, so a press
  // from the fixture reaches it.
  auto* module =
      g.eng().world().CreateObject("EventSystem")->AddComponent<CustomStandaloneInputModule>();
  g.Press(123, 456);
  g.Frames(1);
  const auto data = module->GetPointerData();
  EXPECT_EQ(data.pointerId, -1);
  EXPECT_EQ(data.position, (engine::Vec2{123, 456}));
}

}  // namespace
