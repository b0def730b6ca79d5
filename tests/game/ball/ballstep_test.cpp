/*
 * Places the ball by hand at chosen heights and checks what the next frame makes of them: the
 * infinity score and its chunk loads, the completion of a level and the flight that follows, death
 * below the camera's view, and the stretch of the ball. A test starts a run with StartRun(true)
 * for level mode or StartRun(false) for infinity mode, then alternates placements with frames,
 * since the controllers react only when a frame runs. Pushes show up in the velocity one physics
 * step later. Recorders, marks and stored records are set up before the action they have to cover.
 */
#include <gtest/gtest.h>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using ball_test::json;
using Enums::EventName;

namespace {

// Covers the whole trace since the fixture started, so a caller takes a count before its action
// and compares the difference. A record without a mode reads as "" and is not counted.
int InfinityLoads(Game& g) {
  int n = 0;
  for (const auto& j : g.fx.Trace("load")) n += j.value("mode", "") == "infinity" ? 1 : 0;
  return n;
}

// Moves the ball through the given heights, one frame at each.
void Climb(Game& g, std::initializer_list<float> heights) {
  for (float y : heights) {
    g.PlaceBall(0, y);
    // Without this frame the next placement would overwrite the height before any controller had
    // read it.
    g.Frames(1);
  }
}

// --- Infinity score -----------------------------------------------------------------

TEST(BallScore, LevelModeNeverScores) {
  Game g;
  g.StartRun(true);
  // In infinity mode these heights would score 5, 20 and 40.
  Climb(g, {5, 20.5f, 40});
  EXPECT_EQ(g.model().score, 0);
}

// The score is the height cut down to a whole number and only ever rises within the run: 0.7 gives
// 0, 3.7 gives 3, 12.99 gives 12, and a height below zero leaves it at 0. The label is checked
// next to the model so the two cannot drift apart.
TEST(BallScore, InfinityScoresTheHighestWholeHeightAboveZeroAndShowsIt) {
  Game g;
  g.StartRun(false);
  Climb(g, {-0.5f, 0.7f});
  EXPECT_EQ(g.model().score, 0);
  Climb(g, {3.7f});
  EXPECT_EQ(g.model().score, 3);
  EXPECT_EQ(g.hud().score->text, "3");
  Climb(g, {2.2f});  // falling back never lowers it
  EXPECT_EQ(g.model().score, 3);
  Climb(g, {12.99f});
  EXPECT_EQ(g.model().score, 12);
  EXPECT_EQ(g.hud().score->text, "12");
}

// One run through the given heights, a frame at each. The name becomes part of the test's name, so
// it may hold only letters, digits and underscores; loads counts what comes on top of the loads
// made at the start of the run.
struct ChunkCase {
  const char* name;
  std::vector<float> heights;
  int loads;
};

class ChunkLoading : public ::testing::TestWithParam<ChunkCase> {};

// A load belongs to the frame in which the score changes to a multiple of 40, not to passing that
// height. Heights 39.9, 40.0, 40.5 and 40.9 score 39, 40, 40, 40: one change to 40, one load. From
// 38.5 to 41.2 the score goes 38 to 41 and is never 40, so nothing loads.
TEST_P(ChunkLoading, AChunkLoadsWhenTheScoreBecomesAMultipleOf40) {
  Game g;
  g.StartRun(false);
  // This frame runs before the count is taken, so that loads made by starting the run fall into
  // the baseline.
  g.Frames(1);
  const int before = InfinityLoads(g);  // the run's first level
  ASSERT_GE(before, 1);
  for (float y : GetParam().heights) {
    g.PlaceBall(0, y);
    g.Frames(1);
  }
  EXPECT_EQ(InfinityLoads(g) - before, GetParam().loads);
}

// In EightyLoadsAgain the scores are 39, 40, 79 and 80, which reaches two multiples; 39.99 in the
// last case still scores 39.
INSTANTIATE_TEST_SUITE_P(
    Scores, ChunkLoading,
    ::testing::Values(ChunkCase{"ReachingFortyLoadsOnce", {39.9f, 40.0f, 40.5f, 40.9f}, 1},
                      ChunkCase{"AJumpOverFortyLoadsNothing", {38.5f, 41.2f}, 0},
                      ChunkCase{"EightyLoadsAgain", {39.5f, 40.2f, 79.9f, 80.1f}, 2},
                      ChunkCase{"BelowFortyNothing", {10, 20, 39.99f}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// best is the stored record the run starts with, and broadcasts the number of NewBestScore events
// expected over all the heights.
struct BestCase {
  const char* name;
  std::int32_t best;
  std::vector<float> heights;
  int broadcasts;
};

class NewBest : public ::testing::TestWithParam<BestCase> {};

// The event needs the score to become exactly best + 1. With a best of 25 the scores 24, 25, 26,
// 27, 30 give one event, at 26, while 25, 27, 28 step over 26 and give none. A best of 0 gives
// none although the scores pass through 1.
TEST_P(NewBest, BroadcastOnlyWhenTheScoreBecomesBestPlusOne) {
  Game g;
  ball_test::EventRecorder& rec = g.Recorder();
  // Set before the run starts, so the whole run is measured against this record.
  g.record().bestScore = GetParam().best;
  g.StartRun(false);
  for (float y : GetParam().heights) {
    g.PlaceBall(0, y);
    g.Frames(1);
  }
  EXPECT_EQ(rec.Count(EventName::NewBestScore), GetParam().broadcasts);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NewBest,
    ::testing::Values(BestCase{"BestZeroNever", 0, {0.5f, 1.5f, 2.5f, 3.5f}, 0},
                      BestCase{"OnceAtTwentySix", 25, {24.5f, 25.5f, 26.2f, 27.1f, 30}, 1},
                      BestCase{"TwentyFiveToTwentySevenNone", 25, {25.5f, 27.3f, 28.3f}, 0},
                      BestCase{"StraightToTwentySixFromBelow", 25, {3, 26.5f}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts after each frame instead of at the end of the run, which pins the timing: 25.5 scores 25
// and stays silent, 26.01 scores 26 and the event is there when that same frame is over.
TEST(BallScore, NewBestScoreComesInTheFrameTheScoreBecomesBestPlusOne) {
  Game g;
  ball_test::EventRecorder& rec = g.Recorder();
  g.record().bestScore = 25;
  g.StartRun(false);
  Climb(g, {25.5f});
  EXPECT_EQ(rec.Count(EventName::NewBestScore), 0);
  Climb(g, {26.01f});
  ASSERT_EQ(rec.Count(EventName::NewBestScore), 1);
  EXPECT_EQ(g.model().score, 26);
}

// --- Level completion and the finishing flight ----------------------------------------

TEST(LevelCompletion, FiftyIsNotEnoughFiftyPointZeroZeroOneCompletesOnce) {
  Game g;
  ball_test::EventRecorder& rec = g.Recorder();
  g.StartRun(true);
  // The limit itself does not complete the level; the height has to be strictly above 50.
  Climb(g, {49, 50});
  EXPECT_EQ(rec.Count(EventName::LevelComplete), 0);
  EXPECT_FALSE(g.ballModel().levelCompleteFly);
  Climb(g, {50.001f});
  EXPECT_EQ(rec.Count(EventName::LevelComplete), 1);
  EXPECT_TRUE(g.ballModel().levelCompleteFly);
  // The flight keeps the ball above 50 for many frames, so completion has to be a single event and
  // not a test repeated at each frame.
  g.Frames(30);
  Climb(g, {51, 52});
  EXPECT_EQ(rec.Count(EventName::LevelComplete), 1);
}

// Heights above 50 that would complete a level in level mode; here the climb simply goes on.
TEST(LevelCompletion, InfinityModeNeverCompletes) {
  Game g;
  ball_test::EventRecorder& rec = g.Recorder();
  g.StartRun(false);
  Climb(g, {50.5f, 60});
  EXPECT_EQ(rec.Count(EventName::LevelComplete), 0);
  EXPECT_FALSE(g.ballModel().levelCompleteFly);
}

// Completion clears levelComplActive, sets levelCompleteFly, plays "LevelEnd" and sets the power
// to 40. The flight step of the same frame then adds 15 per second, so with frames of 1/60 s the
// power reads 40.25 and not 40.
TEST(LevelCompletion, TheCompletionReactionStartsTheFlight) {
  Game g;
  g.StartRun(true);
  g.ballModel().levelComplActive = true;  // left over from an earlier flight
  Climb(g, {50.5f});
  EXPECT_TRUE(g.ballModel().levelCompleteFly);
  EXPECT_FALSE(g.ballModel().levelComplActive);
  EXPECT_EQ(g.ballView().levelEndAnimator->currentState(), "LevelEnd");
  // 40 from the reaction, then grown by the same frame's flight step.
  EXPECT_NEAR(g.ballModel().power, 40 + g.eng().time().deltaTime * 15, 1e-4f);
}

TEST(LevelCompletion, LogsTheLevelJustCompleted) {
  Game g;
  ASSERT_TRUE(g.fx.RunUntilAnalyticsReady());
  g.record().level = 7;
  g.StartRun(true);
  // Only analytics records made from here on are searched, which leaves out those of the start of
  // the run.
  const std::size_t mark = g.fx.TraceMark();
  Climb(g, {50.5f});
  std::vector<json> completions;
  for (const auto& j : g.fx.TraceSince(mark, "analytics"))
    if (j.value("name", "") == "lvl_complete") completions.push_back(j);
  ASSERT_EQ(completions.size(), 1u);
  // The level is sent as text, and it is the one just finished: 7 is logged before the record
  // moves on to 8.
  EXPECT_EQ(completions[0]["params"], (json{{"level", "7"}}));
  // The save controller comes after the ball controller and advances the record.
  EXPECT_EQ(g.record().level, 8);
}

// Watches each frame of the flight up to the one in which levelComplActive turns on. Until then
// the power grows by dt * 15 a frame, Next stays hidden and the ball is below 65; the arriving
// frame is left out of these checks because its state has already changed.
TEST(LevelFlight, ClimbsWithGrowingPowerToSixtyFiveThenFreezes) {
  Game g;
  g.StartRun(true);
  Climb(g, {50.5f});
  LevelCompleteView& screen = g.levelCompleteView();
  const float dt = g.eng().time().deltaTime;
  // Read after the completing frame, so it already holds that frame's growth and the first
  // difference is one plain step.
  float lastPower = g.ballModel().power;
  int frames = 0;
  // The limit of 600 frames ends the loop when the flight never arrives; the assertion after it
  // then reports that.
  while (!g.ballModel().levelComplActive && frames < 600) {
    g.Frames(1);
    ++frames;
    if (!g.ballModel().levelComplActive) {
      EXPECT_NEAR(g.ballModel().power - lastPower, dt * 15, 1e-4f) << "frame " << frames;
      EXPECT_FALSE(screen.next->activeSelf()) << "Next is shown only once the flight is over";
      EXPECT_LT(g.ballY(), 65);
    }
    lastPower = g.ballModel().power;
  }
  ASSERT_TRUE(g.ballModel().levelComplActive) << "the flight never arrived";
  EXPECT_GE(g.ballY(), 65);
  // Arrival takes away speed, gravity and spin together; with any of them left the ball would
  // drift from where it stopped.
  EXPECT_EQ(g.body().velocity(), (engine::Vec2{0, 0}));
  EXPECT_EQ(g.body().gravityScale(), 0);
  EXPECT_EQ(g.body().angularVelocity(), 0);
  EXPECT_FLOAT_EQ(g.trail().time(), 100);
  EXPECT_TRUE(screen.next->activeInHierarchy());
  // Arrived: the power stops growing and the flight stays on.
  const float arrived = g.ballModel().power;
  g.Frames(10);
  EXPECT_EQ(g.ballModel().power, arrived);
  EXPECT_TRUE(g.ballModel().levelCompleteFly);
}

// levelCompleteFly stays on after arrival, so the flight must not stop the ball again once a tap
// has given it speed and gravity. Twenty further frames would reveal a second freeze.
TEST(LevelFlight, ATapAfterArrivalFreesTheBallForGood) {
  Game g;
  g.StartRun(true);
  Climb(g, {50.5f});
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  g.Press(100);
  g.Frames(1);
  EXPECT_FLOAT_EQ(g.body().gravityScale(), 0.7f);
  g.Frames(20);
  EXPECT_NE(g.body().velocity(), (engine::Vec2{0, 0})) << "the flight froze the ball a second time";
  EXPECT_FLOAT_EQ(g.body().gravityScale(), 0.7f);
}

// The reaction pushes with the power it finds and only then sets 40. The first flight therefore
// pushes with the initial 35, a later one with whatever the flight before it reached. Both pushes
// are forces gathered for one physics step, so the velocity is their sum times the step.
TEST(LevelFlight, TheFirstPushUsesThePowerThePreviousFlightEndedWith) {
  Game g;
  g.StartRun(true);
  Climb(g, {50.5f});
  // The reaction's push (35, the first after launch) and the same frame's flight
  // step (40) act together in the next physics step.
  g.PhysicsStep();
  EXPECT_NEAR(g.body().velocity().y, (35 + 40) * engine::PhysicsSystem::kFixedStep, 1e-3f);
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  const float ended = g.ballModel().power;
  // If the power had ended at 40, a reset to 40 between the runs could not be told from a value
  // carried over.
  ASSERT_GT(ended, 40);

  // Neither going to the menu nor starting the next run may reset the power, or the second sum
  // would come out smaller.
  g.levelComplete().GoMenu();
  g.StartRun(true);
  Climb(g, {50.5f});
  g.PhysicsStep();
  EXPECT_NEAR(g.body().velocity().y, (ended + 40) * engine::PhysicsSystem::kFixedStep, 1e-3f);
}

// --- The fall bound -------------------------------------------------------------------

struct FallCase {
  const char* name;
  // Height of the camera's centre; the edge that kills lies kHalfHeight below it.
  float cameraY;
  float ballY;
  bool dies;
};

class FallBound : public ::testing::TestWithParam<FallCase> {};

// The fixture's camera shows 5 units above and below its centre.
constexpr float kHalfHeight = 5;

// The bound moves with the camera. With the camera at 100 the lower edge is at 95, so 94.99 kills
// and 95.01 does not; with the camera at 0 the edge is at -5.
TEST_P(FallBound, BelowTheViewsLowerEdgeTheBallDies) {
  Game g;
  // The cases are computed from kHalfHeight, so they mean nothing if the fixture's camera shows a
  // different height.
  ASSERT_FLOAT_EQ(g.app->screen.y, kHalfHeight);
  g.StartRun(false);
  g.Frames(1);
  // The camera keeps this height in the checked frame, because it follows the ball only upwards
  // and the ball is placed below it.
  g.camera().transform().SetPosition({0, GetParam().cameraY, -10});
  g.PlaceBall(0, GetParam().ballY);
  g.Frames(1);
  EXPECT_EQ(g.ballModel().endGame, GetParam().dies);
  EXPECT_EQ(g.ballObject().activeSelf(), !GetParam().dies);
}

// The heights lie 0.01 to either side of the edge; the exact edge is left open.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FallBound,
    ::testing::Values(FallCase{"HighUpJustBelow", 100, 100 - kHalfHeight - 0.01f, true},
                      FallCase{"HighUpJustAbove", 100, 100 - kHalfHeight + 0.01f, false},
                      FallCase{"AtResetJustBelow", 0, -kHalfHeight - 0.01f, true},
                      FallCase{"AtResetJustAbove", 0, -kHalfHeight + 0.01f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FallBoundPreview, TheAuthoringPreviewNeverKillsByFalling) {
  ball_test::Options o;
  o.showLevel = true;
  Game g(o);
  g.StartRun(false);
  g.Frames(1);
  g.PlaceBall(0, -20);
  // Set by hand so that the ball falls without a tap.
  g.body().SetGravityScale(1);
  g.Frames(120);
  EXPECT_LT(g.ballY(), -30);
  EXPECT_FALSE(g.ballModel().endGame);
}

// With the camera at 200 the edge is at 195, and the ball starts at 198. The last height seen
// alive must be at or above 195 and the height at death below it, which together leave no room for
// a frame of delay.
TEST(FallBoundTiming, AFallingBallDiesInTheFirstFrameBelowTheView) {
  Game g;
  g.StartRun(false);
  g.Frames(1);
  g.camera().transform().SetPosition({0, 200, -10});
  g.PlaceBall(0, 198);
  g.body().SetGravityScale(1);
  float lastAlive = 0;
  for (int i = 0; i < 600 && !g.ballModel().endGame; ++i) {
    // Read before the frame runs, so when the loop ends it holds the height from just before the
    // deadly frame.
    lastAlive = g.ballY();
    g.Frames(1);
  }
  ASSERT_TRUE(g.ballModel().endGame) << "still falling after 10 s";
  EXPECT_GE(lastAlive, 200 - kHalfHeight);
  EXPECT_LT(g.ballY(), 200 - kHalfHeight);
}

// --- The finishing flight cannot end in a death ------------------------------------------

TEST(FlightDeaths, NeitherAFallNorAContactKillsDuringTheFlight) {
  Game g;
  g.StartRun(true);
  Climb(g, {50.5f});
  ASSERT_TRUE(g.ballModel().levelCompleteFly);
  g.Frames(5);
  // A fall far below the view.
  g.PlaceBall(0, g.cameraY() - 20);
  g.Frames(2);
  EXPECT_FALSE(g.ballModel().endGame);
  // A deadly obstacle right on the ball.
  engine::GameObject* let = g.eng().world().CreateObject("Let");
  let->transform().SetPosition(g.ballObject().transform().position());
  // An untagged collider like this one kills the ball outside the flight; only levelCompleteFly
  // holds the death back here.
  let->AddComponent<engine::BoxCollider2D>()->SetSize({2, 2});
  g.Frames(3);
  EXPECT_FALSE(g.ballModel().endGame);
  EXPECT_TRUE(g.ballObject().activeSelf());
}

// --- Squash and stretch ---------------------------------------------------------------

TEST(SquashStretch, RisingStretchesToAbout105RestingSquashesTo095) {
  Game g;
  g.StartRun(true);
  Climb(g, {0});
  // Starting at 1.001 keeps the sum off the limit: from exactly 1, fifteen steps of 1/300 would
  // land on 1.05 and rounding would decide the outcome.
  g.ballObject().transform().SetLocalScale({1, 1.001f, 1});
  // With frames of 1/60 s this is about 0.00333. Fourteen steps from 1.001 reach 1.0477, still
  // below 1.05, and the fifteenth reaches 1.051, after which the scale steps back down.
  const float step = g.eng().time().deltaTime / 5;
  std::vector<float> ys;
  for (int i = 1; i <= 18; ++i) {
    // Each frame lies 0.01 higher than the one before, which keeps the ball rising.
    Climb(g, {0.01f * static_cast<float>(i)});
    ys.push_back(g.ballObject().transform().localScale().y);
  }
  // +dt/5 per frame while below 1.05, then it alternates around 1.05.
  EXPECT_NEAR(ys[0], 1.001f + step, 1e-5f);
  EXPECT_NEAR(ys[14], 1.001f + 15 * step, 1e-4f);
  ASSERT_GE(ys[14], 1.05f);
  EXPECT_NEAR(ys[15], ys[14] - step, 1e-5f);
  EXPECT_NEAR(ys[16], ys[14], 1e-5f);
  EXPECT_NEAR(ys[17], ys[15], 1e-5f);
  EXPECT_EQ(g.ballObject().transform().localScale().x, 1);

  // At rest: sinks by dt/5 per frame to just below 0.95 and stays there.
  const float top = g.ballObject().transform().localScale().y;
  g.Frames(1);
  EXPECT_NEAR(g.ballObject().transform().localScale().y, top - step, 1e-5f);
  // From about 1.048 down to 0.95 takes some 30 steps, so 60 frames are enough to settle.
  g.Frames(60);
  const float settled = g.ballObject().transform().localScale().y;
  EXPECT_LE(settled, 0.95f);
  EXPECT_GT(settled, 0.95f - step);
  g.Frames(5);
  EXPECT_EQ(g.ballObject().transform().localScale().y, settled);
}

// A dead ball no longer rises, so its stretch sinks by dt/5 in each of the three frames, just as
// it does for a ball at rest.
TEST(SquashStretch, GoesOnWhileTheBallIsDead) {
  Game g;
  g.StartRun(false);
  g.Frames(1);
  g.ballObject().transform().SetLocalScale({1, 1.04f, 1});
  Deliver(nullptr, &g.ball(), 2, EventName::EndGame);
  g.Frames(3);
  EXPECT_NEAR(g.ballObject().transform().localScale().y, 1.04f - 3 * g.eng().time().deltaTime / 5,
              1e-5f);
}

}  // namespace
