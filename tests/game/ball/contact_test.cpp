/*
 * Checks which contacts kill the ball and what a death sets off. A collider is created on top of
 * the ball and a physics step reports the contact, on which the ball ends the game unless the
 * touched object itself carries the "Wall" tag or the finishing flight is on. The ball controller
 * then passes EndGame on to the shatter and the sound.
 */
#include <gtest/gtest.h>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using ball_test::json;
using Enums::EventName;

namespace {

// Describes the collider laid over the ball: its own tag, whether it is a trigger, and whether
// touching it must end the run.
struct ContactCase {
  const char* name;
  const char* tag;
  bool trigger;
  bool underAWall;  // the collider sits on an untagged child of a "Wall" object
  bool deadly;
};

class BallContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(BallContact, OnlyTheTouchedObjectsOwnWallTagIsSafe) {
  const ContactCase c = GetParam();
  Game g;
  g.StartRun(true);
  g.Frames(1);
  g.PlaceBall(0, 2);
  // The ball survives a frame at this place before the collider exists, so a later death can come
  // only from the contact.
  g.Frames(1);
  ASSERT_FALSE(g.ballModel().endGame);

  engine::World& w = g.eng().world();
  engine::GameObject* parent = nullptr;
  if (c.underAWall) {
    parent = w.CreateObject("WallGroup");
    parent->SetTag("Wall");
    parent->transform().SetPosition({0, 2, 0});
  }
  engine::GameObject* let = w.CreateObject("Let", parent);
  let->SetTag(c.tag);
  let->transform().SetPosition({0, 2, 0});
  auto* box = let->AddComponent<engine::BoxCollider2D>();
  box->SetSize({1, 1});
  box->SetTrigger(c.trigger);

  // The contact is reported by the physics step that finds it.
  g.PhysicsStep();
  EXPECT_EQ(g.ballModel().endGame, c.deadly);
  EXPECT_EQ(g.ballObject().activeSelf(), !c.deadly);
}

// Solid and trigger colliders are treated alike, and the tag alone decides. In the last case the
// parent is tagged "Wall" but the touched child is not, so the ball dies: the tag is not looked up
// through the parents.
INSTANTIATE_TEST_SUITE_P(
    Colliders, BallContact,
    ::testing::Values(ContactCase{"SolidWall", "Wall", false, false, false},
                      ContactCase{"TriggerWall", "Wall", true, false, false},
                      ContactCase{"SolidObstacle", "", false, false, true},
                      ContactCase{"TriggerObstacle", "", true, false, true},
                      ContactCase{"SideSpike", "SideSpike", false, false, true},
                      ContactCase{"UntaggedChildOfAWall", "", false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BallDeath, ADeathHandsOverToTheShatterAndTheSoundAndHidesTheBall) {
  Game g;
  g.StartRun(true);
  g.Frames(1);
  g.PlaceBall(0, 2);
  g.Frames(1);
  // Taken after the run has started, so that only the deliveries of the death itself are examined.
  const std::size_t mark = g.fx.TraceMark();
  engine::GameObject* let = g.eng().world().CreateObject("Let");
  let->transform().SetPosition({0, 2, 0});
  let->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
  g.Frames(3);
  ASSERT_TRUE(g.ballModel().endGame);
  std::vector<json> deliveries;
  // Other senders may deliver events in the same frames; only those from the ball's own view and
  // controller belong to the chain.
  for (const auto& d : g.fx.TraceSince(mark, "deliver"))
    if (d["from"] == "BallView" || d["from"] == "BallController") deliveries.push_back(d);
  // The order matters here: the contact reaches BallController first, which then tells the shatter
  // and after it the sound.
  ASSERT_EQ(deliveries.size(), 3u);
  EXPECT_EQ(deliveries[0]["to"], "BallController");
  EXPECT_EQ(deliveries[0]["phase"], 2);
  EXPECT_EQ(deliveries[0]["depth"], 0);  // from the contact itself
  EXPECT_EQ(deliveries[1]["to"], "BallDestroyController");
  EXPECT_EQ(deliveries[1]["phase"], 1);
  EXPECT_EQ(deliveries[2]["to"], "AudioController");
  EXPECT_EQ(deliveries[2]["phase"], 2);
  for (const auto& d : deliveries) EXPECT_EQ(d["name"], "EndGame");
  EXPECT_FALSE(g.ballObject().activeSelf());
  EXPECT_TRUE(g.shatter().gameObject()->activeSelf());
}

// GoMenu has to switch levelCompleteFly off. If it stayed on, the next run would begin with a ball
// that no contact could kill.
TEST(BallDeath, AContactAfterTheFlightEndedWithGoMenuKillsAgain) {
  Game g;
  g.StartRun(true);
  g.PlaceBall(0, 50.5f);
  g.Frames(1);
  ASSERT_TRUE(g.ballModel().levelCompleteFly);
  g.levelComplete().GoMenu();
  EXPECT_FALSE(g.ballModel().levelCompleteFly);
  g.StartRun(true);
  g.Frames(1);
  g.PlaceBall(0, 2);
  engine::GameObject* let = g.eng().world().CreateObject("Let");
  let->transform().SetPosition({0, 2, 0});
  let->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
  g.PhysicsStep();
  EXPECT_TRUE(g.ballModel().endGame);
}

}  // namespace
