/*
 * Checks that transforms changed by code and the bodies Box2D simulates stay in step, in both
 * directions. A typical test builds a small world, changes a position, rotation, parent or active
 * flag, and runs frames before it looks at contacts and places. Contact logs grow over the whole
 * test, so a comparison covers earlier contacts too. The expected numbers rest on a step of 0.02 s
 * a frame and on balls of radius 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::RigidBody2D;
using engine::Vec2;
using engine::Vec3;
using physics_test::PhysicsWorld;
using Strings = std::vector<std::string>;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A ball that has rested on a floor long enough for Box2D to put it to sleep.
struct PhysicsRestingBall : ::testing::Test {
  PhysicsWorld w;
  GameObject* floor = nullptr;
  GameObject* ball = nullptr;
  void SetUp() override {
    floor = w.Box("Floor", {0, 0}, {10, 1});
    // The floor's top is at 0.5 and the ball's radius is 0.5, so it drops 0.1 and rests at y = 1.
    ball = w.Ball("Ball", {0, 1.1f});
    w.Frames(100);
    ASSERT_NEAR(ball->transform().position().y, 1.0f, 0.02f);
    // The one entry is the floor contact. Tests below compare the ball's whole log, so an extra
    // entry here would upset their lists. A failed ASSERT in SetUp keeps the test body from
    // running.
    ASSERT_EQ(PhysicsWorld::Log(ball).size(), 1u);
  }
};

TEST_F(PhysicsRestingBall, AStaticTriggerMovedOntoItReportsTheContact) {
  GameObject* zone = w.Box("Zone", {8, 1}, {1, 1}, /*trigger=*/true);
  w.Frames(5);
  EXPECT_TRUE(PhysicsWorld::Log(zone).empty());
  zone->transform().SetPosition({0, 1, 0});
  w.Frames(1);
  EXPECT_EQ(PhysicsWorld::Log(zone), Strings{"trigger Ball#"});
  // Neither object is moving by itself, one being static and the other asleep, yet both hear of
  // the contact. The floor entry stays first and is not repeated.
  EXPECT_EQ(PhysicsWorld::Log(ball), (Strings{"collision Floor#", "trigger Zone#"}));
}

TEST_F(PhysicsRestingBall, AStaticBlockMovedIntoItReportsTheContact) {
  GameObject* block = w.Box("Block", {8, 1}, {1, 1});
  w.Frames(5);
  // The block's left side lands at 0.4 while the ball reaches to 0.5: an overlap of 0.1 for the
  // solver to push apart.
  block->transform().SetPosition({0.9f, 1, 0});
  w.Frames(1);
  EXPECT_EQ(PhysicsWorld::Log(ball), (Strings{"collision Floor#", "collision Block#"}));
  w.Frames(10);
  EXPECT_LT(ball->transform().position().x, -0.05f);  // pushed out to the left
}

TEST_F(PhysicsRestingBall, FallsWhenItsFloorMovesAwayOrIsDeactivated) {
  // The floor now spans x 25 to 35. A sleeping body is not simulated, so the ball falls only if
  // losing its support wakes it.
  floor->transform().SetPosition({30, 0, 0});
  w.Frames(30);
  EXPECT_LT(ball->transform().position().y, -0.5f);

  // Its top is at -4.5, so the ball comes to rest at -4, ready to lose a floor the second way.
  GameObject* second = w.Box("Second", {0, -5}, {10, 1});
  w.Frames(100);
  ASSERT_NEAR(ball->transform().position().y, -4.0f, 0.02f);
  second->SetActive(false);
  w.Frames(30);
  EXPECT_LT(ball->transform().position().y, -5.0f);
}

TEST_F(PhysicsRestingBall, RotatingTheFloorRollsTheBallOff) {
  // A turn of 20 degrees counterclockwise lifts the right end, so downhill is towards negative x.
  floor->transform().SetRotation(engine::Quat::FromEulerZ(20));
  w.Frames(100);
  EXPECT_LT(ball->transform().position().x, -1.0f);
}

struct MoverCase {
  const char* name;
  bool moveParent;
};

struct CodeMoves : ::testing::Test, ::testing::WithParamInterface<MoverCase> {};

TEST_P(CodeMoves, MoveTheBodyWhetherOfTheObjectOrOfItsParent) {
  PhysicsWorld w;
  GameObject* carrier = w.Object("Carrier", {0, 0});
  GameObject* ball = w.Ball("Ball", {0, 0});
  ball->SetParent(carrier);
  auto* rb = ball->GetComponent<RigidBody2D>();
  rb->SetGravityScale(0);
  rb->SetVelocity({1, 0});
  w.Frames(1);
  EXPECT_NEAR(ball->transform().position().x, 0.02f, 1e-6);
  if (GetParam().moveParent) {
    // The ball's local offset is 0.02 after the first frame, so this puts it at 5.02 in the world,
    // the place the other case sets directly. One more frame gives 5.04 for both.
    carrier->transform().SetPosition({5, 2, 0});
  } else {
    ball->transform().SetPosition({5.02f, 2, 0});
  }
  w.Frames(1);
  // The body went along, kept its velocity and moved on from the new place.
  EXPECT_NEAR(ball->transform().position().x, 5.04f, 1e-5);
  EXPECT_NEAR(ball->transform().position().y, 2.0f, 1e-6);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-6);
  // The object stays where the body is: the write-back is no move by code.
  w.Frames(10);
  EXPECT_NEAR(ball->transform().position().x, 5.24f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Physics, CodeMoves,
                         ::testing::Values(MoverCase{"Object", false}, MoverCase{"Parent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReparentCase {
  const char* name;
  bool keepWorld;
  bool meetsZone;  // the zone sits at the new parent
};

struct Reparenting : ::testing::Test, ::testing::WithParamInterface<ReparentCase> {};

TEST_P(Reparenting, BodiesFollowTheirObjectsNewPlacement) {
  PhysicsWorld w;
  GameObject* dock = w.Object("Dock", {10, 3});
  GameObject* zone = w.Box("Zone", {10, 3}, {1, 1}, /*trigger=*/true);
  GameObject* ball = w.Ball("Ball", {0, 0});
  ball->GetComponent<RigidBody2D>()->SetGravityScale(0);
  w.Frames(2);
  // Keeping the world position leaves a local offset of (-10, -3). Keeping the local (0, 0) puts
  // the ball at (10, 3), inside the zone.
  ball->SetParent(dock, GetParam().keepWorld);
  w.Frames(2);
  const Vec3 expected = GetParam().keepWorld ? Vec3{0, 0, 0} : Vec3{10, 3, 0};
  EXPECT_EQ(ball->transform().position(), expected);
  EXPECT_EQ(PhysicsWorld::Log(zone).size(), GetParam().meetsZone ? 1u : 0u);
  // Moving the new parent moves the body too.
  dock->transform().SetPosition({20, 3, 0});
  w.Frames(2);
  EXPECT_NEAR(ball->transform().position().x, GetParam().keepWorld ? 10.0f : 20.0f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Physics, Reparenting,
                         ::testing::Values(ReparentCase{"KeepWorld", true, false},
                                           ReparentCase{"KeepLocal", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsTransforms, AColliderReparentedUnderABodyBecomesOneOfItsShapes) {
  PhysicsWorld w;
  GameObject* ball = w.Ball("Ball", {0, 0});
  auto* rb = ball->GetComponent<RigidBody2D>();
  rb->SetGravityScale(0);
  GameObject* plate = w.Box("Plate", {3, 0}, {1, 1});
  w.Frames(1);
  EXPECT_EQ(w.physics->bodyCount(), 2u);
  EXPECT_NEAR(rb->mass(), kPi * 0.25f, 1e-5);

  plate->SetParent(ball);
  // The mass is right before another frame runs: the unit square adds 1 to the circle's area. The
  // body count is checked only after a frame.
  EXPECT_NEAR(rb->mass(), kPi * 0.25f + 1, 1e-5);
  w.Frames(1);
  EXPECT_EQ(w.physics->bodyCount(), 1u);
  // The plate now moves with the ball's body.
  rb->SetVelocity({0, 1});
  w.Frames(50);
  EXPECT_NEAR(plate->transform().position().y, ball->transform().position().y, 1e-4);
  EXPECT_GT(ball->transform().position().y, 0.5f);

  plate->SetParent(nullptr);
  EXPECT_NEAR(rb->mass(), kPi * 0.25f, 1e-5);
  w.Frames(1);
  EXPECT_EQ(w.physics->bodyCount(), 2u);
}

TEST(PhysicsTransforms, AChildShapeSitsWhereItsObjectIsRelativeToTheBody) {
  PhysicsWorld w;
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  // A body with no shape of its own and a small ball far below it as a child,
  // turned and scaled: the child's shape must land, not the body's origin.
  GameObject* body = w.Object("Body", {0, 5});
  body->AddComponent<RigidBody2D>()->SetFixedRotation(true);
  body->transform().SetRotation(engine::Quat::FromEulerZ(90));
  // The position is a world one, 3 below the body; in the body's frame, turned by 90 degrees, that
  // is (-3, 0). A shape placed without the rotation would sit to the left of the body instead.
  GameObject* foot = w.Object("Foot", {0, 2}, body);
  foot->transform().SetLocalScale({0.5f, 0.5f, 1});
  foot->AddComponent<engine::CircleCollider2D>()->SetRadius(1);  // 0.5 once scaled
  w.Frames(100);
  EXPECT_EQ(PhysicsWorld::Log(floor), Strings{"collision Foot#"});
  EXPECT_NEAR(foot->transform().position().y, 1.0f, 0.02f);
  // The foot rests at 0.5 + 0.5 = 1 and the body stays 3 above it.
  EXPECT_NEAR(body->transform().position().y, 4.0f, 0.02f);
  EXPECT_NEAR(foot->transform().position().x, 0.0f, 1e-3);
}

}  // namespace
