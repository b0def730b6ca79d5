/*
 * Checks the numbers behind motion: forces, impulses, torque, rotation, gravity, mass and how many
 * fixed steps a run of frames makes. Expected values are worked out by hand from mass, area and
 * the 0.02 s step, then compared after a set number of frames. Reading a value before the first
 * step separates what acts at once from what waits for the step. Tests on PhysicsFreeBall start
 * without gravity, so any change in velocity comes from the test's own push.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.h"

using engine::ForceMode;
using engine::GameObject;
using engine::RigidBody2D;
using engine::Vec2;
using physics_test::PhysicsWorld;

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Must equal the fixed step PhysicsWorld runs with, because the expected force results are
// multiplied by it.
constexpr float kStep = 0.02f;

// A weightless ball (no gravity, no damping) of radius 0.5 at the origin.
struct PhysicsFreeBall : ::testing::Test {
  PhysicsWorld w;
  GameObject* ball = nullptr;
  RigidBody2D* rb = nullptr;
  void SetUp() override {
    ball = w.Ball("Ball", {0, 0});
    rb = ball->GetComponent<RigidBody2D>();
    rb->SetGravityScale(0);
    // Damping would shave a little off the spin in each step, and the angular tests expect it to
    // hold over several.
    rb->SetAngularDamping(0);
  }
};

struct PushCase {
  const char* name;
  ForceMode mode;
  float massSetting;  // 0: from density (pi r^2 = pi / 4)
};

// Both tests on this fixture run with every push case, so linear and angular pushes are held to
// the same timing rules.
struct Pushes : PhysicsFreeBall, ::testing::WithParamInterface<PushCase> {};

TEST_P(Pushes, AForceActsForOneStepAnImpulseAtOnce) {
  const PushCase& c = GetParam();
  // Comes before the push, since an impulse is divided by the mass at the moment it is applied.
  rb->SetMass(c.massSetting);
  const float m = rb->mass();
  EXPECT_FLOAT_EQ(m, c.massSetting > 0 ? c.massSetting : kPi * 0.25f);
  const Vec2 push{3, -4};
  rb->AddForce(push, c.mode);
  const Vec2 now = rb->velocity();
  // With mass 2 the impulse gives (1.5, -2) at once, while the force gives (0.03, -0.04) after its
  // one step.
  const Vec2 expected = c.mode == ForceMode::Impulse ? push / m : push / m * kStep;
  if (c.mode == ForceMode::Impulse) {
    EXPECT_FLOAT_EQ(now.x, expected.x);
    EXPECT_FLOAT_EQ(now.y, expected.y);
  } else {
    EXPECT_EQ(now, (Vec2{0, 0}));  // not before the step
  }
  w.Frames(1);
  EXPECT_FLOAT_EQ(rb->velocity().x, expected.x);
  EXPECT_FLOAT_EQ(rb->velocity().y, expected.y);
  w.Frames(3);  // the force was cleared after its step
  EXPECT_FLOAT_EQ(rb->velocity().x, expected.x);
  EXPECT_FLOAT_EQ(rb->velocity().y, expected.y);
}

INSTANTIATE_TEST_SUITE_P(Physics, Pushes,
                         ::testing::Values(PushCase{"ForceSetMass", ForceMode::Force, 2},
                                           PushCase{"ImpulseSetMass", ForceMode::Impulse, 2},
                                           PushCase{"ForceDensityMass", ForceMode::Force, 0},
                                           PushCase{"ImpulseDensityMass", ForceMode::Impulse, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Pushes, TorqueActsTheSameWayInDegreesPerSecond) {
  const PushCase& c = GetParam();
  rb->SetMass(c.massSetting);
  const float m = rb->mass();
  // Half of m times r squared, with r = 0.5. For mass 2 that is 0.25, so a torque of 0.5 gives 2
  // radians, or about 114.6 degrees, per second as an impulse and about 2.29 as a force.
  const float inertia = 0.5f * m * 0.25f;  // a disc about its centre
  const float torque = 0.5f;
  rb->AddTorque(torque, c.mode);
  const float rate = torque / inertia * (180 / kPi);
  const float expected = c.mode == ForceMode::Impulse ? rate : rate * kStep;
  EXPECT_NEAR(rb->angularVelocity(), c.mode == ForceMode::Impulse ? expected : 0, 1e-3);
  w.Frames(2);
  // The tolerance is relative because the expected rates run from about 2.3 to about 292 degrees
  // per second.
  EXPECT_NEAR(rb->angularVelocity(), expected, std::fabs(expected) * 1e-5);
}

TEST(PhysicsMotion, AForceWaitsForTheNextStep) {
  PhysicsWorld w(0.01);  // a step every second frame
  GameObject* ball = w.Ball("Ball", {0, 0});
  auto* rb = ball->GetComponent<RigidBody2D>();
  rb->SetGravityScale(0);
  rb->SetMass(2);
  // Added while no step is due. It must survive the first frame and then act once, giving 10 / 2 x
  // 0.02 = 0.1.
  rb->AddForce({10, 0});
  w.Frames(1);
  EXPECT_EQ(w.physics->stepCount(), 0u);
  EXPECT_EQ(rb->velocity().x, 0);
  w.Frames(1);
  EXPECT_EQ(w.physics->stepCount(), 1u);
  EXPECT_FLOAT_EQ(rb->velocity().x, 10.0f / 2 * kStep);
  // Two more steps. The speed would reach 0.3 if the force were applied again in each.
  w.Frames(4);
  EXPECT_FLOAT_EQ(rb->velocity().x, 10.0f / 2 * kStep);
}

TEST_F(PhysicsFreeBall, AngularVelocityIsInDegreesPerSecond) {
  rb->SetAngularVelocity(90);
  EXPECT_NEAR(rb->angularVelocity(), 90, 1e-4);
  w.Frames(10);  // 0.2 s
  EXPECT_NEAR(ball->transform().rotation().EulerZ(), 18, 1e-3);
  rb->SetAngularVelocity(-45);
  w.Frames(10);
  // 0.2 s at -45 takes back 9 of the 18 degrees turned so far.
  EXPECT_NEAR(ball->transform().rotation().EulerZ(), 9, 1e-3);
  EXPECT_NEAR(rb->angularVelocity(), -45, 1e-4);
}

TEST_F(PhysicsFreeBall, FixedRotationKeepsTheObjectsRotation) {
  rb->SetFixedRotation(true);
  // Neither a set spin nor an angular impulse may get through, so the checks below ask for exactly
  // zero.
  rb->SetAngularVelocity(90);
  rb->AddTorque(5, ForceMode::Impulse);
  w.Frames(10);
  EXPECT_EQ(rb->angularVelocity(), 0);
  EXPECT_EQ(ball->transform().rotation().EulerZ(), 0);
}

TEST_F(PhysicsFreeBall, GravityScaleScalesTheFall) {
  rb->SetGravityScale(0.5f);
  w.Frames(50);  // one second
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 1e-4);
  // The scale belongs to the one body; the world's own gravity keeps its full value.
  EXPECT_EQ(w.physics->gravity(), (Vec2{0, -9.81f}));
}

TEST(PhysicsMotion, KinematicBodiesMoveByVelocityAlone) {
  PhysicsWorld w;
  GameObject* ball = w.Ball("Ball", {0, 3});
  auto* rb = ball->GetComponent<RigidBody2D>();
  rb->SetBodyType(engine::BodyType2D::Kinematic);
  rb->SetVelocity({1, 0});
  // Neither push may have an effect: the body reports a mass of 0 and keeps its set velocity, so
  // after one second it is at x = 1, still at its starting height.
  rb->AddForce({100, 100});
  rb->AddForce({100, 100}, ForceMode::Impulse);
  EXPECT_EQ(rb->mass(), 0);
  w.Frames(50);
  EXPECT_NEAR(ball->transform().position().x, 1, 1e-4);
  EXPECT_FLOAT_EQ(ball->transform().position().y, 3);
}

struct MassCase {
  const char* name;
  const char* shape;  // circle r 0.5 | box 1 x 2 | both
  float density;
  float scale;
  float massSetting;
  float expected;
};

struct Masses : ::testing::Test, ::testing::WithParamInterface<MassCase> {};

TEST_P(Masses, ComeFromDensityTimesScaledAreaUnlessSet) {
  const MassCase& c = GetParam();
  PhysicsWorld w;
  GameObject* o = w.Object("Body", {0, 0});
  o->transform().SetLocalScale({c.scale, c.scale, 1});
  // The body and its set mass come before the shapes, so the mass has to follow as colliders and
  // densities are added.
  auto* rb = o->AddComponent<RigidBody2D>();
  rb->SetMass(c.massSetting);
  const std::string shape = c.shape;
  if (shape != "box") o->AddComponent<engine::CircleCollider2D>()->SetDensity(c.density);
  if (shape != "circle") {
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetSize({1, 2});
    box->SetDensity(c.density);
  }
  // Checked before any step and again after two, so the mass is right at once and stepping does
  // not change it.
  EXPECT_NEAR(rb->mass(), c.expected, c.expected * 1e-5);
  w.Frames(2);
  EXPECT_NEAR(rb->mass(), c.expected, c.expected * 1e-5);
}

// BoxScaled turns 1 x 2 into 2 x 4, hence 8. In BothShapes the overlapping area counts twice, 2
// for the box and about 0.785 for the circle.
INSTANTIATE_TEST_SUITE_P(Physics, Masses,
                         ::testing::Values(MassCase{"Circle", "circle", 2, 1, 0, 2 * kPi * 0.25f},
                                           MassCase{"Box", "box", 1, 1, 0, 2},
                                           MassCase{"BoxScaled", "box", 1, 2, 0, 8},
                                           MassCase{"BothShapes", "both", 1, 1, 0, 2 + kPi * 0.25f},
                                           MassCase{"SetMassWins", "both", 1, 2, 5, 5},
                                           MassCase{"SetMassWithoutDensity", "circle", 0, 1, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsMotion, ShapesScaleWithTheObjectsWorldScale) {
  PhysicsWorld w;
  GameObject* stage = w.Object("Stage", {0, 0});
  stage->transform().SetLocalScale({2, 2, 1});
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 0.5f});  // 1 high once scaled
  // Keeping the local values lets the stage's scale of 2 reach the floor. Keeping the world ones
  // would leave it 0.5 high, and the ball would rest lower.
  floor->SetParent(stage, /*keepWorld=*/false);
  GameObject* ball = w.Ball("Ball", {0, 3});  // radius 0.5 scaled by 1.5
  ball->transform().SetLocalScale({1.5f, 1, 1});
  w.Frames(80);
  // The floor's top at 0.5 plus a radius of 0.75: the circle grows by the 1.5 on x even though y
  // is not scaled.
  EXPECT_NEAR(ball->transform().position().y, 0.5f + 0.75f, 0.02f);
}

struct StepCase {
  const char* name;
  double frameTime;
  int frames;
  std::uint64_t steps;
};

struct FixedSteps : ::testing::Test, ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, RunFloorOfAccumulatedTimeOverTheStep) {
  PhysicsWorld w(GetParam().frameTime);
  w.Frames(GetParam().frames);
  EXPECT_EQ(w.physics->stepCount(), GetParam().steps);
}

// SixtyShort gathers 5/60 s, or 4.17 steps, so 4 run and the rest waits. Sixty and SixtyLong land
// exactly on a step boundary, where rounding in the summed time must not lose a step. Twenty needs
// 2.5 steps a frame, so some frames run more than others.
INSTANTIATE_TEST_SUITE_P(
    Physics, FixedSteps,
    ::testing::Values(StepCase{"Fifty", 0.02, 10, 10}, StepCase{"SixtyShort", 1.0 / 60, 5, 4},
                      StepCase{"Sixty", 1.0 / 60, 6, 5}, StepCase{"SixtyLong", 1.0 / 60, 600, 500},
                      StepCase{"Twenty", 0.05, 4, 10}, StepCase{"Hundred", 0.01, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsMotion, NoStepsWhileTimeStands) {
  PhysicsWorld w;
  // Frames go on but add no scaled time, so the fixed step never comes due.
  w.h.engine->time().timeScale = 0;
  w.Frames(10);
  EXPECT_EQ(w.physics->stepCount(), 0u);
}

}  // namespace
