// Physics on a stress scene, not the game's world (game_bench times that):
// one fixed step (with the transform sync, write-back and contact dispatch
// around it) for a pit of fifty bouncing balls, and the bare Box2D step of the
// same scene for comparison.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody2D.h"

namespace {

class Counter : public engine::Behaviour {
  ENGINE_COMPONENT(Counter)
 public:
  int contacts = 0;

 protected:
  void OnCollisionBegin(engine::GameObject&) override { ++contacts; }
};

engine::EngineConfig Config() {
  engine::EngineConfig c;
  c.headless = true;
  c.quietLog = true;
  return c;
}

engine::GameObject* Wall(engine::World& w, const char* name, engine::Vec2 at, engine::Vec2 size) {
  engine::GameObject* o = w.CreateObject(name);
  o->transform().SetPosition(engine::Vec3(at));
  auto* box = o->AddComponent<engine::BoxCollider2D>();
  box->SetSize(size);
  box->SetBounciness(1);
  box->SetFriction(0);
  return o;
}

// Weightless balls bounce without loss in a closed box, so none ever settles
// or sleeps: every step simulates all of them, with a steady stream of new
// contacts to record and dispatch.
void BM_PhysicsStep_StressScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine e(Config());
  auto system = std::make_unique<engine::PhysicsSystem>();
  engine::PhysicsSystem* physics = system.get();
  e.AddSystem(std::move(system));
  physics->SetGravity({0, 0});
  engine::World& w = e.world();
  w.CreateScene("Bench");
  Wall(w, "Floor", {0, -0.5f}, {22, 1});
  Wall(w, "Ceiling", {0, 20.5f}, {22, 1});
  Wall(w, "Left", {-10.5f, 10}, {1, 22});
  Wall(w, "Right", {10.5f, 10}, {1, 22});
  for (int i = 0; i < count; ++i) {
    engine::GameObject* o = w.CreateObject("Ball" + std::to_string(i));
    o->transform().SetPosition(
        {-9.0f + static_cast<float>(i % 10) * 2, 1.0f + static_cast<float>(i / 10) * 2, 0});
    auto* rb = o->AddComponent<engine::RigidBody2D>();
    rb->SetLinearDamping(0);
    rb->SetVelocity({static_cast<float>(i % 7) - 3, static_cast<float>(i % 5) - 2});
    auto* circle = o->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(0.4f);
    circle->SetBounciness(1);
    circle->SetFriction(0);
    o->AddComponent<Counter>();
  }
  // Past the start-up: shapes built, balls spread out.
  for (int i = 0; i < 100; ++i) physics->Step();
  for (auto _ : state) physics->Step();
  state.counters["bodies"] = static_cast<double>(count);
}
BENCHMARK(BM_PhysicsStep_StressScene)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same scene straight in Box2D: what the engine adds is the difference.
void BM_Box2DStep_StressScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  b2World world(b2Vec2(0, 0));
  auto wall = [&](float x, float y, float hx, float hy) {
    b2BodyDef def;
    def.position.Set(x, y);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.restitution = 1;
    fd.friction = 0;
    world.CreateBody(&def)->CreateFixture(&fd);
  };
  wall(0, -0.5f, 11, 0.5f);
  wall(0, 20.5f, 11, 0.5f);
  wall(-10.5f, 10, 0.5f, 11);
  wall(10.5f, 10, 0.5f, 11);
  for (int i = 0; i < count; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-9.0f + static_cast<float>(i % 10) * 2, 1.0f + static_cast<float>(i / 10) * 2);
    def.linearVelocity.Set(static_cast<float>(i % 7) - 3, static_cast<float>(i % 5) - 2);
    def.angularDamping = 0.05f;
    b2CircleShape shape;
    shape.m_radius = 0.4f;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.restitution = 1;
    fd.friction = 0;
    fd.density = 1;
    world.CreateBody(&def)->CreateFixture(&fd);
  }
  for (int i = 0; i < 100; ++i) world.Step(0.02f, 8, 3);
  for (auto _ : state) world.Step(0.02f, 8, 3);
  state.counters["bodies"] = static_cast<double>(count);
}
BENCHMARK(BM_Box2DStep_StressScene)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
