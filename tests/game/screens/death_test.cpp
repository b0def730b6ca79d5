/*
 * Plays the ball's death from the fall to the reset field and checks its timing, its notifications
 * and the state it leaves. After a death comes one second of game time, then the offer to continue
 * if one is due. The end of that offer, or having none due, brings game over, and the reset
 * follows 0.4 seconds later. The timing tests set a trace mark before the event they study and
 * read frames, times and receivers from the trace afterwards. The burst test skips this timeline
 * and sends EndGame straight to the ball.
 */
#include <gtest/gtest.h>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using ball_test::json;
using Enums::EventName;

namespace {

// Kills the ball by a fall in the next frame's ball step; returns that frame's number.
std::uint64_t FallToDeath(Game& g) {
  // One unit below the camera's height minus screen.y, so a single frame is enough for the fall to
  // count as a death.
  g.PlaceBall(0, g.cameraY() - g.app->screen.y - 1);
  g.Frames(1);
  EXPECT_TRUE(g.ballModel().endGame);
  return g.eng().time().frameCount;
}

std::vector<json> Broadcasts(Game& g, std::size_t mark, const std::string& name) {
  std::vector<json> out;
  for (const auto& b : g.fx.TraceSince(mark, "broadcast"))
    if (b["name"] == name) out.push_back(b);
  return out;
}

// Keeps trace order, which lets callers check the sequence by index as well as the count.
std::vector<json> DeliveriesFrom(Game& g, std::size_t mark, const std::string& from) {
  std::vector<json> out;
  for (const auto& d : g.fx.TraceSince(mark, "deliver"))
    if (d["from"] == from) out.push_back(d);
  return out;
}

engine::GameObject* Particle(Game& g) {
  return g.shatter().gameObject()->FindChild("ParticleForBallDestroy");
}

// --- The timeline ------------------------------------------------------------------------

// Game time in steps of 1/600 s, to tell the waits apart from ones a frame shorter.
constexpr float kSlowMotion = 0.1f;
// At normal speed 60 frames make a second of game time; at a time scale of 0.1 the same second
// takes 600.
constexpr int kFramesPerSecond = 600;

TEST(DeathTimeline, TheOfferComesExactlyOneSecondOfGameTimeAfterTheDeath) {
  Game g;
  g.StartRun(true);
  g.Frames(2);
  g.eng().time().timeScale = kSlowMotion;
  const std::size_t mark = g.fx.TraceMark();
  const std::uint64_t death = FallToDeath(g);
  const double deathTime = g.eng().time().time;
  EXPECT_TRUE(g.death().pending());
  // The mark was set before the death, so the empty result below covers all 599 frames and the
  // death's own frame, and one more frame must bring the offer.
  g.Frames(kFramesPerSecond - 1);  // one frame short of a second after the death's frame
  EXPECT_TRUE(Broadcasts(g, mark, "TryContinue").empty());
  EXPECT_TRUE(g.model().ballDestroyModel->tryContinue);
  g.Frames(1);
  const auto offers = Broadcasts(g, mark, "TryContinue");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0]["from"], "BallDestroyController");
  EXPECT_EQ(offers[0]["frame"].get<std::uint64_t>(), death + kFramesPerSecond);
  EXPECT_NEAR(offers[0]["t"].get<double>() - deathTime, 1.0, 1e-6);
  // Its own reaction: no second offer this run, and the particle effect is hidden.
  EXPECT_FALSE(g.model().ballDestroyModel->tryContinue);
  EXPECT_FALSE(Particle(g)->activeSelf());
  EXPECT_TRUE(g.hud().tryContinue->activeInHierarchy()) << "the HUD shows the offer";
  EXPECT_TRUE(g.death().pending());
}

TEST(DeathTimeline, GameOverResetsExactlyFourTenthsAfterTheCountdownEnds) {
  Game g;
  g.StartRun(true);
  g.Frames(2);
  FallToDeath(g);
  // The flag turns false when the offer is made, 60 frames after the death at normal speed. Slow
  // motion starts only after this wait, because at 600 frames a second the offer would not come
  // within the limit of 120.
  ASSERT_TRUE(g.RunUntil([&] { return !g.model().ballDestroyModel->tryContinue; }, 120));
  g.eng().time().timeScale = kSlowMotion;
  // The countdown ends from inside a frame, as the offer's animation ends it.
  double endTime = -1;
  std::uint64_t endFrame = 0;
  ball_test::FrameHook& hook = g.Hook();
  // The hook notes time and frame just before it ends the countdown, so the 0.4 seconds are
  // measured from the very frame in which game over begins.
  hook.once = [&] {
    endTime = g.eng().time().time;
    endFrame = g.eng().time().frameCount;
    g.hud().timerContinue->StartOver();
  };
  const std::size_t mark = g.fx.TraceMark();
  g.Frames(1);
  // endTime starts at -1, so this fails if the hook never ran and the later comparisons would have
  // no starting point.
  ASSERT_GE(endTime, 0);
  EXPECT_FALSE(g.hud().tryContinue->activeSelf()) << "game over hides the offer at once";
  EXPECT_EQ(g.model().startGame->GetComponent<engine::Animator>()->currentState(), "EndGame");
  // Multiplying first keeps the integer arithmetic exact: 600 * 4 / 10 is 240, so this runs 239
  // frames, while 4 / 10 on its own would give 0.
  g.Frames(kFramesPerSecond * 4 / 10 - 1);
  EXPECT_TRUE(DeliveriesFrom(g, mark, "BallDestroyController").empty());
  EXPECT_TRUE(g.ballModel().endGame);
  EXPECT_TRUE(g.death().pending());
  g.Frames(1);
  const auto reset = DeliveriesFrom(g, mark, "BallDestroyController");
  // Seven EndGame deliveries and one GoMenu; the next test lists their receivers.
  ASSERT_EQ(reset.size(), 8u);
  EXPECT_EQ(reset[0]["frame"].get<std::uint64_t>(), endFrame + kFramesPerSecond * 4 / 10);
  EXPECT_NEAR(reset[0]["t"].get<double>() - endTime, 0.4, 1e-6);
  EXPECT_FALSE(g.ballModel().endGame);
  EXPECT_FALSE(g.death().pending());
}

TEST(DeathTimeline, GameOverDeliversTheEightNotificationsInOrder) {
  Game g;
  g.StartRun(true);
  g.Frames(2);
  const std::size_t mark = g.fx.TraceMark();
  FallToDeath(g);
  // The offer's own countdown (a scene animation) ends the offer.
  ASSERT_TRUE(g.RunUntil([&] { return !g.death().pending(); }, 600))
      << "the death sequence never ended";
  // The mark lies before the death, so the total of eight also shows that no other delivery from
  // this controller is traced during the wait or the offer.
  const auto reset = DeliveriesFrom(g, mark, "BallDestroyController");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MenuController", "EndGame"},        {"LevelController", "EndGame"},
      {"CameraController", "EndGame"},      {"LevelConverter", "EndGame"},
      {"GameUIController", "EndGame"},      {"SaveController", "EndGame"},
      {"ApplicationController", "EndGame"}, {"AudioController", "GoMenu"}};
  // Has to be fatal, since the loop below indexes reset by the length of the expected list.
  ASSERT_EQ(reset.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reset[i]["to"], expected[i].first) << i;
    EXPECT_EQ(reset[i]["name"], expected[i].second) << i;
    EXPECT_EQ(reset[i]["phase"], 2) << i;
    EXPECT_EQ(reset[i]["depth"], 0) << i << ": delivered from the routine";
  }
}

TEST(DeathTimeline, WithoutAnOfferDueGameOverFollowsAtOnce) {
  Game g;
  g.StartRun(true);
  g.Frames(2);
  // Must come after StartRun, because starting a run makes the offer due again.
  g.model().ballDestroyModel->tryContinue = false;  // the run already had its offer
  const std::size_t mark = g.fx.TraceMark();
  const std::uint64_t death = FallToDeath(g);
  ASSERT_TRUE(g.RunUntil([&] { return !g.death().pending(); }, 120));
  EXPECT_TRUE(Broadcasts(g, mark, "TryContinue").empty());
  const auto reset = DeliveriesFrom(g, mark, "BallDestroyController");
  ASSERT_EQ(reset.size(), 8u);
  // At normal speed the one-second wait takes 60 frames and the 0.4 seconds before the reset take
  // 24, so the first delivery falls 84 frames after the death, with no countdown between them.
  EXPECT_EQ(reset[0]["frame"].get<std::uint64_t>(), death + 60 + 24);
}

TEST(DeathTimeline, StartGameMakesTheOfferDueAgain) {
  Game g;
  g.model().ballDestroyModel->tryContinue = false;
  g.StartRun(true);
  EXPECT_TRUE(g.model().ballDestroyModel->tryContinue);
}

// --- The play field after game over --------------------------------------------------------

TEST(GameOver, TheRunEndsInTheMenuWithTheFieldReset) {
  Game g;
  g.StartRun(false);
  g.PlaceBall(0.5f, 12);
  g.Frames(2);
  ASSERT_EQ(g.cameraY(), 11);
  // Shown by hand, so that finding it hidden after game over proves that the sequence hid it.
  g.view().canvasView->skipView->skip->SetActive(true);
  FallToDeath(g);
  // At the death: the start-game object takes the camera's place, depth included,
  // and the shatter object the ball's.
  EXPECT_EQ(g.model().startGame->transform().position(), (engine::Vec3{0, 11, -10}));
  EXPECT_TRUE(g.shatter().gameObject()->activeSelf());
  EXPECT_EQ(g.shatter().gameObject()->transform().position().y, g.ballY());

  ASSERT_TRUE(g.RunUntil([&] { return !g.model().ballDestroyModel->tryContinue; }, 120));
  g.hud().timerContinue->StartOver();
  // Game over moves the start-game object from depth -10 to 0 and keeps its height of 11, as the
  // camera has not been reset yet.
  EXPECT_EQ(g.model().startGame->transform().position(), (engine::Vec3{0, 11, 0}));
  EXPECT_TRUE(Particle(g)->activeSelf()) << "the burst plays again at game over";
  EXPECT_FALSE(g.view().canvasView->skipView->skip->activeSelf());
  ASSERT_TRUE(g.RunUntil([&] { return !g.death().pending(); }, 60));

  EXPECT_FALSE(g.shatter().gameObject()->activeSelf());
  EXPECT_EQ(g.shatter().gameObject()->transform().position(), (engine::Vec3{0, -10, 0}));
  // Every piece must be back at its local origin, without gravity or speed, or the next burst
  // would start from where this one ended.
  for (auto& group : g.shatter().rigbodys)
    for (auto& piece : group) {
      EXPECT_EQ(piece->transform().localPosition(), (engine::Vec3{0, 0, 0}));
      EXPECT_EQ(piece->gravityScale(), 0);
      EXPECT_EQ(piece->velocity(), (engine::Vec2{0, 0}));
    }
  EXPECT_TRUE(g.ballObject().activeSelf());
  EXPECT_FALSE(g.ballModel().endGame);
  EXPECT_EQ(g.camera().transform().position(), (engine::Vec3{0, 0, -10}));
  EXPECT_EQ(g.model().score, 0);
  EXPECT_TRUE(g.view().canvasView->menuView->gameObject()->activeInHierarchy());
}

TEST(GameOver, TheLevelLabelShowsTheConvertersWrappedNumber) {
  Game g;
  g.StartRun(true);
  g.Frames(2);
  // LevelConverter gets EndGame before GameUIController does, so the label is expected to show the
  // wrapped 5 and not the 25 set here.
  g.controllers().levelConverter->levelNumber = 25;
  FallToDeath(g);
  ASSERT_TRUE(g.RunUntil([&] { return !g.death().pending(); }, 600));
  EXPECT_EQ(g.controllers().levelConverter->levelNumber, 5);
  EXPECT_EQ(g.hud().levelText->text, "L E V E L  5");
}

TEST(GameOver, ABareShatterObjectStillCompletesTheSequence) {
  ball_test::Options o;
  o.bareShatter = true;
  Game g(o);
  g.StartRun(true);
  g.Frames(2);
  FallToDeath(g);
  ASSERT_TRUE(g.RunUntil([&] { return !g.death().pending(); }, 600));
  EXPECT_TRUE(g.ballObject().activeSelf());
  EXPECT_FALSE(g.ballModel().endGame);
}

// --- The burst ---------------------------------------------------------------------------

TEST(Shatter, FirstGroupBurstsRightLaterGroupsLeftEmptyGroupsSkipped) {
  ball_test::Options o;
  // The empty middle group checks that a group without pieces keeps its index and does not disturb
  // the one after it.
  o.shatterGroups = {6, 0, 6};
  Game g(o);
  g.StartRun(true);
  g.Frames(2);
  g.PlaceBall(0, 3);
  g.Frames(1);
  ASSERT_EQ(g.shatter().rigbodys.size(), 4u);  // three groups and the particle effect
  EXPECT_TRUE(g.shatter().rigbodys[1].empty());
  // Sent directly to the ball, so the burst can be measured from its first physics step without
  // waiting for the death sequence.
  Deliver(nullptr, &g.ball(), 2, EventName::EndGame);
  g.PhysicsStep();  // the forces act once, in the next step

  // Force (a*b, d*b), gravity scale c; b = 200 and d = 1 at each group's start,
  // then b and c change sign and d drops by 0.5 after every piece.
  const float forceY[] = {200, -100, 0, 100, -200, 300};
  // The vertical forces follow from d * b: 1 * 200 = 200, then 0.5 * -200 = -100, then 0 * 200 =
  // 0, and so on to -1.5 * -200 = 300. The gravity scale only flips its sign from piece to piece.
  const float gravity[] = {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
  const float step = static_cast<float>(engine::PhysicsSystem::kFixedStep);
  const float g0 = g.eng().FindSystem<engine::PhysicsSystem>()->gravity().y;
  for (std::size_t group : {std::size_t{0}, std::size_t{2}}) {
    const float side = group == 0 ? 1.0f : -1.0f;
    for (std::size_t j = 0; j < 6; ++j) {
      engine::RigidBody2D& piece = *g.shatter().rigbodys[group][j];
      // The sideways force keeps its size of 100 and changes sign with b; groups after the first
      // mirror it, so their first piece goes left.
      const float forceX = side * (j % 2 == 0 ? 100.0f : -100.0f);
      EXPECT_FLOAT_EQ(piece.gravityScale(), gravity[j]) << group << "/" << j;
      // Mass 1: the speed after one step is force * step, plus the scaled gravity.
      EXPECT_NEAR(piece.velocity().x, forceX * step, 1e-3f) << group << "/" << j;
      EXPECT_NEAR(piece.velocity().y, forceY[j] * step + g0 * gravity[j] * step, 1e-3f)
          << group << "/" << j;
    }
  }
  // Pushed once, not again in the next step.
  const engine::Vec2 after = g.shatter().rigbodys[0][0]->velocity();
  // Only the horizontal speed is compared, since gravity goes on changing the vertical one; a
  // second push would add to x again.
  g.PhysicsStep();
  EXPECT_NEAR(g.shatter().rigbodys[0][0]->velocity().x, after.x, 1e-4f);
}

}  // namespace
