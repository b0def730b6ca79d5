/*
 * Follows bodies and colliders through their life: loaded from a scene file, spoiled by bad
 * values, copied from templates, added late, and run twice for equal results. Most tests build a
 * PhysicsWorld, run a fixed number of frames and then compare heights and the contacts each
 * object's ContactLog has gathered. Static shapes only get their body when a step runs, so body
 * counts that include them are read after some frames. One test starts from a plain HeadlessEngine
 * instead, because it needs a time before any physics system exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/assets/Template.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::RigidBody2D;
using engine::Vec2;
using engine::Vec3;
using physics_test::ContactLog;
using physics_test::PhysicsWorld;
using Strings = std::vector<std::string>;

namespace {

// The floor is 1 high and centred on y = 0, so its top is at 0.5 and a ball of radius 0.5 comes to
// rest at y = 1.
constexpr const char* kFloorNode = R"({"name": "Floor", "tag": "Ground", "position": [0, 0, 0],
  "components": [{"type": "BoxCollider2D", "size": [10, 1]}, {"type": "ContactLog"}]})";

// The nodes go in as they are, so several must already be separated by commas. That is why text
// appended to kFloorNode starts with one.
std::string Scene(const std::string& nodes) {
  return R"({"objects": [)" + nodes + "]}";
}

TEST(PhysicsLifecycle, SceneFilesConfigureBodiesAndShapesByFieldName) {
  PhysicsWorld w;
  ASSERT_TRUE(w.h.LoadScene("Drop", Scene(std::string(kFloorNode) + R"(,
    {"name": "Ball", "position": [0, 2, 0],
     "components": [{"type": "RigidBody2D", "bodyType": "Dynamic", "mass": 2, "gravityScale": 1,
                     "linearDamping": 0, "angularDamping": 0, "fixedRotation": true},
                    {"type": "CircleCollider2D", "radius": 0.5, "offset": [0, 0], "friction": 0.1,
                     "bounciness": 0, "density": 3, "isTrigger": false},
                    {"type": "ContactLog"}]},
    {"name": "Lift", "position": [3, 0, 0],
     "components": [{"type": "RigidBody2D", "bodyType": "Kinematic"},
                    {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]}]})")));
  GameObject* ball = w.world().Find("Ball");
  GameObject* lift = w.world().Find("Lift");
  ASSERT_TRUE(ball && lift);
  auto* rb = ball->GetComponent<RigidBody2D>();
  // The set mass wins over the density: 3 times the circle's area would give about 2.36.
  EXPECT_EQ(rb->mass(), 2);
  EXPECT_TRUE(rb->fixedRotation());
  EXPECT_EQ(lift->GetComponent<RigidBody2D>()->bodyType(), engine::BodyType2D::Kinematic);
  lift->GetComponent<RigidBody2D>()->SetVelocity({0, 1});
  w.Frames(80);
  EXPECT_EQ(PhysicsWorld::Log(ball), Strings{"collision Floor#Ground"});
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.02f);
  // 80 steps of 0.02 s at 1 unit per second make 1.6. The lift starts inside the floor and is held
  // back neither by it nor by gravity, since it is kinematic.
  EXPECT_NEAR(lift->transform().position().y, 1.6f, 1e-4);
}

TEST(PhysicsLifecycle, AnUnknownBodyTypeNameFailsTheLoadNamingTheField) {
  PhysicsWorld w;
  std::string error;
  // The JSON is well formed and only the enum name is unknown, so the failure must come from
  // reading the field. The message has to name both the file and the field.
  EXPECT_FALSE(w.h.LoadScene("Bad", Scene(R"({"name": "Ball",
     "components": [{"type": "RigidBody2D", "bodyType": "Floating"}]})"),
                             &error));
  EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find("bodyType"), std::string::npos) << error;
}

// A shape spoiled at run time (a file with such a shape is refused when it
// loads, see colliderfile_test): reported with the object, and no shape is left.
struct BadShapeCase {
  const char* name;
  const char* component;  // a good shape in the file
  // Takes the base class so that one test body serves all shapes. A case that casts down must name
  // the same type in its component text, or the cast is undefined behaviour.
  std::function<void(engine::Collider2D&)> spoil;
  const char* message;
};

struct BadShapes : ::testing::Test, ::testing::WithParamInterface<BadShapeCase> {};

TEST_P(BadShapes, AreReportedWithTheObjectAndLeaveNoShape) {
  PhysicsWorld w;
  // The shape must load before it can be spoiled; without this stop, the lookups below would go
  // through a null object.
  ASSERT_TRUE(w.h.LoadScene("Shapes", Scene(std::string(kFloorNode) + R"(,
    {"name": "Holder", "children": [{"name": "Ball", "position": [0, 2, 0], "components": [
      {"type": "RigidBody2D"}, )" + GetParam().component +
                                            R"(, {"type": "ContactLog"}]}]})")));
  // Runs before the first frame, so the bad value is already there when the shape is first needed
  // by a step.
  GetParam().spoil(*w.world().Find("Ball")->GetComponent<engine::Collider2D>());
  w.Frames(60);
  // The ball sits under a Holder so that the report has to give the path to the object and not
  // just its own name.
  EXPECT_NE(w.ErrorLog().find(std::string("Holder/Ball: ") + GetParam().message), std::string::npos)
      << w.ErrorLog();
  // No shape: the ball falls through the floor without a contact.
  GameObject* ball = w.world().Find("Ball");
  EXPECT_TRUE(PhysicsWorld::Log(ball).empty());
  // A body without a shape still falls: 1.2 s from y = 2 brings it to about -5, far below the
  // floor.
  EXPECT_LT(ball->transform().position().y, -1.0f);
}

// Friction and density do not change the outline, yet a negative value costs the collider its
// shape just as a bad size does. The components give no sizes or points, so these cases also
// depend on the default shapes being loadable.
INSTANTIATE_TEST_SUITE_P(
    Physics, BadShapes,
    ::testing::Values(
        BadShapeCase{
            "NegativeRadius", R"({"type": "CircleCollider2D"})",
            [](engine::Collider2D& c) { static_cast<engine::CircleCollider2D&>(c).SetRadius(-1); },
            "CircleCollider2D: radius is -1, expected a positive number"},
        BadShapeCase{"FlatBox", R"({"type": "BoxCollider2D"})",
                     [](engine::Collider2D& c) {
                       static_cast<engine::BoxCollider2D&>(c).SetSize({0, 1});
                     },
                     "BoxCollider2D: size is (0, 1), expected positive numbers"},
        BadShapeCase{"TwoPoints", R"({"type": "PolygonCollider2D"})",
                     [](engine::Collider2D& c) {
                       static_cast<engine::PolygonCollider2D&>(c).SetPoints({{0, 0}, {1, 1}});
                     },
                     "PolygonCollider2D: points: has 2 points, at least 3 are needed"},
        BadShapeCase{"BowTie", R"({"type": "PolygonCollider2D"})",
                     [](engine::Collider2D& c) {
                       static_cast<engine::PolygonCollider2D&>(c).SetPoints(
                           {{0, 0}, {1, 1}, {1, 0}, {0, 1}});
                     },
                     "PolygonCollider2D: points: outline crosses itself"},
        BadShapeCase{"NegativeFriction", R"({"type": "CircleCollider2D"})",
                     [](engine::Collider2D& c) { c.SetFriction(-0.5f); },
                     "CircleCollider2D: friction is -0.5, expected a number of at least 0"},
        BadShapeCase{"NegativeDensity", R"({"type": "BoxCollider2D"})",
                     [](engine::Collider2D& c) { c.SetDensity(-2); },
                     "BoxCollider2D: density is -2, expected a number of at least 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsLifecycle, BadBodyValuesAreReportedAndReplaced) {
  PhysicsWorld w;
  GameObject* ball = w.Ball("Ball", {0, 0});
  auto* rb = ball->GetComponent<RigidBody2D>();
  // The error is looked for before any frame runs, so the setter itself has to report it.
  rb->SetMass(-1);
  EXPECT_NE(w.ErrorLog().find("Ball: RigidBody2D: mass is -1"), std::string::npos) << w.ErrorLog();
  EXPECT_GT(rb->mass(), 0);  // from density instead
  rb->SetLinearDamping(-3);
  EXPECT_NE(w.ErrorLog().find("Ball: RigidBody2D: linearDamping is -3"), std::string::npos);
  // NaN spreads through every sum it enters. Had it reached the body, the position would stop
  // being finite within the frames run below.
  rb->SetVelocity({NAN, 0});
  EXPECT_NE(w.ErrorLog().find("Ball: RigidBody2D: velocity is not a finite number"),
            std::string::npos);
  w.Frames(5);
  EXPECT_TRUE(std::isfinite(ball->transform().position().y));
}

TEST(PhysicsLifecycle, TemplateCopiesGetTheirOwnBodiesAndTheTemplateNone) {
  PhysicsWorld w;
  w.h.AddContent("Prefabs/Ball.json", R"({"name": "Ball", "tag": "Player",
    "components": [{"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.5},
                   {"type": "ContactLog"}]})");
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  auto tmpl = w.h.engine->resources().Load<engine::Template>("Prefabs/Ball");
  ASSERT_TRUE(tmpl);
  // Instantiating gives each copy a body at once, while the template's own root, which is not in
  // the world, stays without one.
  GameObject* a = w.world().Instantiate(*tmpl->root());
  a->transform().SetPosition({-2, 2, 0});
  GameObject* b = w.world().Instantiate(*tmpl->root());
  b->transform().SetPosition({2, 2, 0});
  EXPECT_FALSE(tmpl->root()->GetComponent<RigidBody2D>()->hasBody());
  EXPECT_TRUE(a->GetComponent<RigidBody2D>()->hasBody());
  // Set before the copy is made, so that the zero velocity expected of c shows that motion is not
  // copied along.
  a->GetComponent<RigidBody2D>()->SetVelocity({0, 3});
  // A copy of a live object has its own body and none of the original's state.
  GameObject* c = w.world().Instantiate(*a);
  c->transform().SetPosition({0, 4, 0});
  EXPECT_EQ(c->GetComponent<RigidBody2D>()->velocity(), (Vec2{0, 0}));
  EXPECT_EQ(c->GetComponent<ContactLog>()->events.size(), 0u);
  w.Frames(100);
  // Three balls plus the floor's static body. The balls fall in columns 2 apart with a radius of
  // 0.5, so they meet the floor but not each other.
  EXPECT_EQ(w.physics->bodyCount(), 4u);
  EXPECT_EQ(PhysicsWorld::Log(floor),
            (Strings{"collision Ball#Player", "collision Ball#Player", "collision Ball#Player"}));
  for (GameObject* o : {a, b, c}) EXPECT_EQ(PhysicsWorld::Log(o), Strings{"collision Floor#"});
}

TEST(PhysicsLifecycle, ABodyAddedAtRunTimeTakesOverTheObjectsStaticShape) {
  PhysicsWorld w;
  GameObject* floor = w.Box("Floor", {0, 0}, {10, 1});
  GameObject* crate = w.Box("Crate", {0, 3}, {1, 1});
  // Static shapes get their bodies in a step, so the count below needs at least one to have run.
  w.Frames(20);
  EXPECT_EQ(w.physics->bodyCount(), 2u);
  EXPECT_FLOAT_EQ(crate->transform().position().y, 3.0f);  // static: stays
  crate->AddComponent<RigidBody2D>();
  w.Frames(60);
  // Still two: the crate's static body has gone and the new one has taken its place. If both were
  // kept there would be three, and the crate would collide with its own leftover shape.
  EXPECT_EQ(w.physics->bodyCount(), 2u);
  EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.02f);
  EXPECT_EQ(PhysicsWorld::Log(floor), Strings{"collision Crate#"});
}

TEST(PhysicsLifecycle, ASystemAddedLaterTakesInTheComponentsAlreadyThere) {
  // A bare engine, since PhysicsWorld brings its physics system along. The step is set to 0.02 s
  // so that 50 frames below come to one second.
  testing_support::HeadlessEngine h([] {
    engine::EngineConfig c;
    c.fixedDeltaTime = 0.02;
    return c;
  }());
  h.world().CreateScene("Test");
  GameObject* ball = h.world().CreateObject("Ball");
  ball->transform().SetPosition({0, 5, 0});
  auto* rb = ball->AddComponent<RigidBody2D>();
  ball->AddComponent<engine::CircleCollider2D>();
  // Without a physics system the API keeps values and nothing moves.
  rb->SetVelocity({1, 0});
  // With no body to push, the impulse has no effect and is not stored for later; only the velocity
  // set above is kept.
  rb->AddForce({5, 5}, engine::ForceMode::Impulse);
  EXPECT_EQ(rb->velocity(), (Vec2{1, 0}));
  EXPECT_FALSE(rb->hasBody());
  h.Frames(5);
  EXPECT_EQ(ball->transform().position(), (Vec3{0, 5, 0}));

  auto system = std::make_unique<engine::PhysicsSystem>();
  // The raw pointer is taken before the move, because the engine owns the system afterwards and
  // system is left null.
  engine::PhysicsSystem* physics = system.get();
  h.engine->AddSystem(std::move(system));
  h.Frames(50);
  EXPECT_TRUE(rb->hasBody());
  EXPECT_EQ(physics->bodyCount(), 1u);
  // The kept velocity of 1 acts for one second. An impulse replayed when the body was made would
  // have carried the ball further.
  EXPECT_NEAR(ball->transform().position().x, 1.0f, 1e-4);
  EXPECT_LT(ball->transform().position().y, 1.0f);
}

// Thirty balls in a walled pit, with contacts; returns every position and log.
std::vector<std::string> RunPit() {
  // The walls' inner faces are at x = -5.5 and 5.5 and reach up to y = 10, which keeps the balls
  // together and colliding.
  PhysicsWorld w;
  w.Box("Floor", {0, 0}, {12, 1});
  w.Box("Left", {-6, 5}, {1, 10});
  w.Box("Right", {6, 5}, {1, 10});
  std::vector<GameObject*> balls;
  for (int i = 0; i < 30; ++i) {
    // Ten balls to a row, in rows at y = 2, 3 and 4: ball 13 starts at (-1.5, 3). Neighbours are 1
    // apart and 0.8 wide, so none overlap at the start.
    GameObject* b =
        w.Ball("B" + std::to_string(i),
               {-4.5f + static_cast<float>(i % 10), 2 + static_cast<float>(i / 10)}, 0.4f);
    b->GetComponent<engine::CircleCollider2D>()->SetBounciness(0.5f);
    // Sideways speeds run from -3 to 3 and differ between neighbours, so that balls hit each other
    // and not just the floor.
    b->GetComponent<RigidBody2D>()->SetVelocity({static_cast<float>(i % 7) - 3, 0});
    balls.push_back(b);
  }
  w.Frames(150);
  std::vector<std::string> out;
  for (GameObject* b : balls) {
    const Vec3 p = b->transform().position();
    // Positions are kept as text with six decimals, so two runs count as equal when they agree to
    // that precision.
    out.push_back(std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                  std::to_string(b->transform().rotation().EulerZ()));
    for (const std::string& e : PhysicsWorld::Log(b)) out.push_back(e);
  }
  return out;
}

TEST(PhysicsLifecycle, TheSameInputsGiveTheSameResults) {
  // Each call builds its own world and destroys it on return, so the second run starts afresh with
  // the same names and positions.
  const std::vector<std::string> first = RunPit();
  EXPECT_EQ(first, RunPit());
  // 30 entries are positions, so more than 60 means over 30 contacts were logged. Without this,
  // two runs in which nothing touched would also compare equal.
  EXPECT_GT(first.size(), 60u);  // contacts happened
}

}  // namespace
