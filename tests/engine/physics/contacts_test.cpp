#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::Vec2;
using physics_test::ContactLog;
using physics_test::PhysicsWorld;
using Strings = std::vector<std::string>;

namespace {

// A ball of radius 0.5 at height 2 above a 10 x 1 floor whose top is at y = 0.5.
struct PhysicsBallOverFloor : ::testing::Test {
  PhysicsWorld w;
  GameObject* ball = nullptr;
  GameObject* floor = nullptr;
  void SetUp() override {
    floor = w.Box("Floor", {0, 0}, {10, 1});
    floor->SetTag("Ground");
    ball = w.Ball("Ball", {0, 2});
    ball->SetTag("Player");
  }
  float ballY() const { return ball->transform().position().y; }
};

struct ContactCase {
  const char* name;
  bool floorTrigger;
  bool ballTrigger;
  const char* kind;
  bool ballRests;  // a trigger lets the ball fall through
};

struct ContactKinds : PhysicsBallOverFloor, ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactKinds, ReportedOnceAtTheirBeginToBothObjects) {
  const ContactCase& c = GetParam();
  floor->GetComponent<engine::BoxCollider2D>()->SetTrigger(c.floorTrigger);
  ball->GetComponent<engine::CircleCollider2D>()->SetTrigger(c.ballTrigger);
  // 1.6 seconds: the ball lands after about 0.45 s and then rests (or falls on).
  w.Frames(80);
  EXPECT_EQ(PhysicsWorld::Log(ball), Strings{std::string(c.kind) + " Floor#Ground"});
  EXPECT_EQ(PhysicsWorld::Log(floor), Strings{std::string(c.kind) + " Ball#Player"});
  if (c.ballRests) {
    EXPECT_NEAR(ballY(), 1.0f, 0.02f);
  } else {
    EXPECT_LT(ballY(), -2.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ContactKinds,
    ::testing::Values(ContactCase{"Solid", false, false, "collision", true},
                      ContactCase{"FloorTrigger", true, false, "trigger", false},
                      ContactCase{"BallTrigger", false, true, "trigger", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsContacts, ReportTheOtherCollidersOwnObjectNotItsBodyOrParent) {
  PhysicsWorld w;
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  // An untagged crate body whose shape is a tagged child.
  GameObject* crate = w.Object("Crate", {-2, 2});
  crate->AddComponent<engine::RigidBody2D>();
  crate->AddComponent<ContactLog>();
  GameObject* spike = w.Object("Spike", {-2, 2}, crate);
  spike->SetTag("Deadly");
  spike->AddComponent<engine::CircleCollider2D>()->SetRadius(0.5f);
  spike->AddComponent<ContactLog>();
  // A static tagged wall whose shape is an untagged child; a ball falls on it.
  GameObject* wall = w.Object("Wall", {2, 0.5f});
  wall->SetTag("Wall");
  wall->AddComponent<ContactLog>();
  GameObject* brick = w.Object("Brick", {2, 1}, wall);
  brick->AddComponent<engine::BoxCollider2D>()->SetSize({1, 0.5f});
  brick->AddComponent<ContactLog>();
  GameObject* ball = w.Ball("Ball", {2, 3});

  w.Frames(80);
  EXPECT_EQ(PhysicsWorld::Log(floor), Strings{"collision Spike#Deadly"});
  EXPECT_EQ(PhysicsWorld::Log(spike), Strings{"collision Floor#"});
  EXPECT_EQ(PhysicsWorld::Log(ball), Strings{"collision Brick#"});
  EXPECT_EQ(PhysicsWorld::Log(brick), Strings{"collision Ball#"});
  // Contacts go to the colliders' own objects only.
  EXPECT_TRUE(PhysicsWorld::Log(crate).empty());
  EXPECT_TRUE(PhysicsWorld::Log(wall).empty());
}

struct InactiveCase {
  const char* name;
  const char* inactive;  // Ball, Floor or Holder (the floor's parent)
};

struct InactiveObjects : ::testing::Test, ::testing::WithParamInterface<InactiveCase> {};

TEST_P(InactiveObjects, HaveNoContactsUntilActivatedAgain) {
  PhysicsWorld w;
  GameObject* holder = w.Object("Holder", {0, 0});
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  floor->SetParent(holder);
  GameObject* ball = w.Ball("Ball", {0, 2});
  GameObject* off = w.world().Find(GetParam().inactive);
  ASSERT_NE(off, nullptr);
  off->SetActive(false);

  w.Frames(60);
  EXPECT_TRUE(PhysicsWorld::Log(ball).empty());
  EXPECT_TRUE(PhysicsWorld::Log(floor).empty());
  if (off == ball) {
    // A disabled body does not fall either.
    EXPECT_FLOAT_EQ(ball->transform().position().y, 2.0f);
  } else {
    EXPECT_LT(ball->transform().position().y, 0.0f);
    ball->transform().SetPosition({0, 2, 0});
    ball->GetComponent<engine::RigidBody2D>()->SetVelocity({0, 0});
  }
  off->SetActive(true);
  w.Frames(60);
  EXPECT_EQ(PhysicsWorld::Log(ball), Strings{"collision Floor#"});
  EXPECT_EQ(PhysicsWorld::Log(floor), Strings{"collision Ball#"});
}

INSTANTIATE_TEST_SUITE_P(Physics, InactiveObjects,
                         ::testing::Values(InactiveCase{"Ball", "Ball"},
                                           InactiveCase{"Floor", "Floor"},
                                           InactiveCase{"FloorParent", "Holder"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReactionCase {
  const char* name;
  ContactLog::Reaction reaction;
  std::size_t ballEvents;
};

struct TwoContactsInOneStep : ::testing::Test, ::testing::WithParamInterface<ReactionCase> {};

TEST_P(TwoContactsInOneStep, AReactionThatEndsTheObjectStopsTheSecond) {
  PhysicsWorld w;
  // The ball overlaps both blocks from the start: both contacts begin in step 1.
  GameObject* left = w.Box("Left", {-0.6f, 0}, {0.4f, 0.4f});
  GameObject* right = w.Box("Right", {0.6f, 0}, {0.4f, 0.4f});
  GameObject* ball = w.Ball("Ball", {0, 0});
  ball->GetComponent<engine::RigidBody2D>()->SetGravityScale(0);
  ContactLog* log = ball->GetComponent<ContactLog>();
  log->reaction = GetParam().reaction;
  Strings heard;  // the ball may be gone
  log->mirror = &heard;

  w.Frames(1);
  EXPECT_EQ(w.physics->stepCount(), 1u);
  EXPECT_EQ(heard.size(), GetParam().ballEvents);
  w.Frames(20);
  EXPECT_EQ(heard.size(), GetParam().ballEvents);
  // Both blocks heard of the ball at most once, whoever came first.
  EXPECT_LE(PhysicsWorld::Log(left).size(), 1u);
  EXPECT_LE(PhysicsWorld::Log(right).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TwoContactsInOneStep,
    ::testing::Values(ReactionCase{"NoReaction", ContactLog::Reaction::None, 2},
                      ReactionCase{"Deactivate", ContactLog::Reaction::Deactivate, 1},
                      ReactionCase{"Destroy", ContactLog::Reaction::Destroy, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBallOverFloor, ADestroyedObjectsBodyIsGoneAtOnce) {
  // The ball's body exists from AddComponent on; static shapes come with the next step.
  EXPECT_EQ(w.physics->bodyCount(), 1u);
  w.Frames(1);
  EXPECT_EQ(w.physics->bodyCount(), 2u);  // the ball's and the floor's static body
  w.world().Destroy(floor);
  EXPECT_EQ(w.physics->bodyCount(), 1u);
  w.Frames(80);
  EXPECT_TRUE(PhysicsWorld::Log(ball).empty());
  EXPECT_LT(ballY(), -2.0f);
  w.world().Destroy(ball);
  EXPECT_EQ(w.physics->bodyCount(), 0u);
  w.Frames(2);
}

TEST_F(PhysicsBallOverFloor, DestroyingARestingBallEndsItsContactAndANewOneBeginsAgain) {
  w.Frames(80);
  ASSERT_EQ(PhysicsWorld::Log(floor).size(), 1u);
  w.world().Destroy(ball);
  w.Frames(5);
  EXPECT_EQ(PhysicsWorld::Log(floor).size(), 1u);
  GameObject* again = w.Ball("Again", {0, 1});
  w.Frames(5);
  EXPECT_EQ(PhysicsWorld::Log(floor), (Strings{"collision Ball#Player", "collision Again#"}));
  EXPECT_EQ(PhysicsWorld::Log(again), Strings{"collision Floor#Ground"});
}

TEST(PhysicsContacts, AShapeOnAnInactiveChildLeavesItsBody) {
  PhysicsWorld w;
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  GameObject* crate = w.Object("Crate", {0, 2});
  auto* rb = crate->AddComponent<engine::RigidBody2D>();
  GameObject* foot = w.Object("Foot", {0, 2}, crate);
  foot->AddComponent<engine::CircleCollider2D>();
  foot->SetActive(false);
  // No shape left: the body still falls, with a mass of one kilogram.
  EXPECT_FLOAT_EQ(rb->mass(), 1);
  w.Frames(60);
  EXPECT_TRUE(PhysicsWorld::Log(floor).empty());
  EXPECT_LT(crate->transform().position().y, -1);

  crate->transform().SetPosition({0, 2, 0});
  rb->SetVelocity({0, 0});
  foot->SetActive(true);
  w.Frames(60);
  EXPECT_EQ(PhysicsWorld::Log(floor), Strings{"collision Foot#"});
  EXPECT_NEAR(crate->transform().position().y, 1, 0.02f);
}

// Replaces whatever lands on its object with a new ball higher up.
class Respawner : public engine::Behaviour {
  ENGINE_COMPONENT(Respawner)

 public:
  int spawned = 0;

 protected:
  void OnCollisionBegin(GameObject& other) override {
    if (spawned == 3) return;
    engine::World& w = engine::Engine::Get().world();
    w.Destroy(&other);
    GameObject* ball = w.CreateObject("Ball" + std::to_string(++spawned));
    ball->transform().SetPosition({0, 2, 0});
    ball->AddComponent<engine::RigidBody2D>();
    ball->AddComponent<engine::CircleCollider2D>();
  }
};

TEST(PhysicsContacts, HandlersMayCreateAndDestroyBodies) {
  PhysicsWorld w;
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  auto* respawner = floor->AddComponent<Respawner>();
  w.Ball("Ball0", {0, 2});
  w.Frames(200);
  EXPECT_EQ(respawner->spawned, 3);
  EXPECT_EQ(PhysicsWorld::Log(floor), (Strings{"collision Ball0#", "collision Ball1#",
                                               "collision Ball2#", "collision Ball3#"}));
  EXPECT_EQ(w.physics->bodyCount(), 2u);  // the floor and the last ball
}

TEST(PhysicsContacts, ACollidersPiecesTouchingTogetherMakeOneContact) {
  PhysicsWorld w;
  // A concave U outline is several convex pieces; a big ball overlaps them all.
  GameObject* u = w.Object("U", {0, 0});
  u->AddComponent<engine::PolygonCollider2D>()->SetPoints(
      {{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {-1, 1}, {-1, 2}, {-2, 2}});
  u->GetComponent<engine::PolygonCollider2D>()->SetTrigger(true);
  u->AddComponent<ContactLog>();
  GameObject* ball = w.Ball("Ball", {0, 1}, 3.0f);
  ball->GetComponent<engine::RigidBody2D>()->SetGravityScale(0);
  w.Frames(10);
  EXPECT_EQ(PhysicsWorld::Log(u), Strings{"trigger Ball#"});
  EXPECT_EQ(PhysicsWorld::Log(ball), Strings{"trigger U#"});
}

TEST(PhysicsContacts, ReshapingATouchingColliderIsNoNewContact) {
  PhysicsWorld w;
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  GameObject* ball = w.Ball("Ball", {0, 1.2f});
  w.Frames(40);
  ASSERT_EQ(PhysicsWorld::Log(ball).size(), 1u);
  // A new size rebuilds the floor's shape; the ball still touches it.
  floor->GetComponent<engine::BoxCollider2D>()->SetSize({12, 1});
  floor->transform().SetLocalScale({1.5f, 1, 1});
  w.Frames(10);
  EXPECT_EQ(PhysicsWorld::Log(ball).size(), 1u);
  // Turning it into a trigger is a new kind of contact.
  floor->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
  w.Frames(2);
  EXPECT_EQ(PhysicsWorld::Log(ball), (Strings{"collision Floor#", "trigger Floor#"}));
}

}  // namespace
