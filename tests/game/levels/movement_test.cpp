// Physics-driven obstacles: launch, removal below the view, preview loop, and
// the start of a moving obstacle of a stacked Infinity level.

#include <gtest/gtest.h>

#include "engine/physics/RigidBody2D.h"
#include "tests/game/levels/LevelRig.h"

using levels_testing::Child;
using levels_testing::LevelRig;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame in the rig

engine::RigidBody2D* Body(engine::GameObject* obj) {
  return obj->GetComponent<engine::RigidBody2D>();
}

}  // namespace

TEST(MovingObstacle, LaunchesOnceWithTheNormalizedForceTimesPower) {
  struct Case {
    const char* name;
    float fx, fy;
    int power;
    engine::Vec2 force;  // expected, on a body of mass 1
  } cases[] = {{"(3,4) x 10", 3, 4, 10, {6, 8}},
               {"zero force", 0, 0, 10, {0, 0}},
               {"length 0.00001", 0.00001f, 0, 10, {0, 0}},
               {"length 0.00002", 0.00002f, 0, 10, {10, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRig rig;
    rig.WriteLevel(1, {{.name = "Mover",
                        .x = 1,
                        .y = 2,
                        .moving = true,
                        .fx = c.fx,
                        .fy = c.fy,
                        .power = c.power,
                        .grafity = 0,
                        .torque = 3}});
    rig.Load();
    engine::GameObject* obj = rig.InstantiateChild(1, 0);
    ASSERT_NE(obj, nullptr);
    rig.Frames(1);  // first frame: launch, then one physics step
    const engine::Vec2 v = Body(obj)->velocity();
    EXPECT_NEAR(v.x, c.force.x * kStep, 1e-4);
    EXPECT_NEAR(v.y, c.force.y * kStep, 1e-4);
    // Torque and gravity scale apply whatever the force.
    EXPECT_GT(Body(obj)->angularVelocity(), 0);
    EXPECT_EQ(Body(obj)->gravityScale(), 0);
    rig.Frames(1);  // a plain force acts once
    EXPECT_NEAR(Body(obj)->velocity().x, c.force.x * kStep, 1e-4);
  }
}

TEST(MovingObstacle, TakesItsGravityScaleAndMovesToItsAuthoredStartOnTheFirstFrame) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "Mover",
                      .x = 0,
                      .y = 0,
                      .moving = true,
                      .grafity = 0.25f,
                      .authoredPos = engine::Vec2{1.5f, 2.5f}}});
  rig.Load();
  engine::GameObject* obj = rig.InstantiateChild(1, 0);
  obj->transform().SetPosition({-2, 4, 3});
  rig.Frames(1);
  EXPECT_EQ(Body(obj)->gravityScale(), 0.25f);
  EXPECT_NEAR(obj->transform().position().x, 1.5f, 1e-6);
  EXPECT_EQ(obj->transform().position().z, 0);
  EXPECT_EQ(obj->GetComponent<Movement>()->rigBody.get(), Body(obj));
}

TEST(MovingObstacle, RemovesItselfOnlyOnceBelowTheViewBottomMinusTwo) {
  struct Case {
    float camY;
    float y;
    bool destroyed;
  } cases[] = {{0, -7, false}, {0, -7.01f, true}, {20, 13, false}, {20, 12.99f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("camera " + std::to_string(c.camY) + ", obstacle " + std::to_string(c.y));
    LevelRig rig;
    rig.WriteLevel(1, {{.name = "Mover", .y = c.y, .moving = true}});
    rig.Load();
    rig.SetCameraY(c.camY);
    engine::Handle<engine::GameObject> obj = rig.InstantiateChild(1, 0);
    rig.Frames(1);
    EXPECT_EQ(static_cast<bool>(obj), !c.destroyed);
  }
}

TEST(MovingObstacle, LoopsInPreviewInsteadOfLeaving) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "Mover", .x = 1, .y = 10, .moving = true}});
  rig.Load();
  rig.converter().showLevel = true;
  engine::Handle<engine::GameObject> obj = rig.InstantiateChild(1, 0);
  rig.Frames(1);

  // Just above the bottom of the view: left alone.
  obj->transform().SetPosition({0, -4.99f, 0});
  rig.Frames(1);
  EXPECT_NEAR(obj->transform().position().y, -4.99f, 1e-3);

  // Exactly at the bottom (camY 0 - screen.y 5): back to the start, at rest, upright.
  obj->transform().SetPositionAndRotation({0, -5, 0}, engine::Quat::FromEulerZ(40));
  Body(obj.get())->SetVelocity({3, -3});
  rig.Frames(1);
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->transform().position(), (engine::Vec3{1, 10, 0}));
  EXPECT_EQ(Body(obj.get())->velocity(), (engine::Vec2{0, 0}));
  EXPECT_NEAR(obj->transform().rotation().EulerZ(), 0, 1e-4);

  // Far below it never leaves.
  obj->transform().SetPosition({0, -50, 0});
  rig.Frames(1);
  EXPECT_TRUE(obj);
}

// A moving obstacle spawned by the streamer starts (and relaunches) at its
// record's height, which includes the stacking offset of its level.
TEST(MovingObstacle, StartsAtTheStackedHeightOfItsInfinityLevel) {
  struct Case {
    int score;
    float start;  // authored 20, plus the offset
  } cases[] = {{0, 20}, {80, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    LevelRig rig;
    rig.WriteAllLevels({{.name = "Mover", .x = 1, .y = 20, .moving = true}});
    rig.Load();
    rig.Infinity(c.score);
    ASSERT_TRUE(rig.converter().LoadInfinityLevel());
    rig.SetBallY(c.start - 2);
    rig.SetCameraY(c.start - 2);
    rig.Frames(1);  // spawned
    auto movers = rig.world().FindObjectsOfType<Movement>();
    ASSERT_EQ(movers.size(), 1u);
    engine::Handle<engine::GameObject> obj = movers[0]->gameObject();
    EXPECT_EQ(movers[0]->dataMovement.pos, (engine::Vec2{1, c.start}));
    rig.Frames(1);  // its first frame
    ASSERT_TRUE(obj);
    EXPECT_NEAR(obj->transform().position().y, c.start, 1e-3);

    // A preview relaunch puts it back at the same stacked start.
    rig.converter().showLevel = true;
    obj->transform().SetPosition({0, c.start - 10, 0});
    rig.Frames(1);
    EXPECT_EQ(obj->transform().position(), (engine::Vec3{1, c.start, 0}));
  }
}

TEST(MovingObstacle, ALevelModeObstacleStartsAtItsAuthoredPosition) {
  LevelRig rig;
  rig.WriteLevel(
      1, {{.name = "Mover", .x = 0, .y = 0, .moving = true, .authoredPos = engine::Vec2{-1, 2}}});
  rig.Load();
  ASSERT_TRUE(rig.converter().LoadLevel());
  rig.Frames(2);
  auto movers = rig.world().FindObjectsOfType<Movement>();
  ASSERT_EQ(movers.size(), 1u);
  EXPECT_EQ(movers[0]->dataMovement.pos, (engine::Vec2{-1, 2}));
  EXPECT_NEAR(movers[0]->transform().position().x, -1, 1e-6);
  EXPECT_NEAR(movers[0]->transform().position().y, 2, 1e-3);
}

TEST(MovingObstacle, WithoutARigidBodyItSaysSoOnceAndStays) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "Bare", .y = 1}});
  rig.Load();
  engine::GameObject* obj = rig.InstantiateChild(1, 0);
  obj->AddComponent<Movement>();
  rig.Frames(3);
  EXPECT_EQ(rig.CountErrors("no RigidBody2D"), 1);
}
