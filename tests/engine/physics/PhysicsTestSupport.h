#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody2D.h"
#include "tests/support/TestSupport.h"

namespace physics_test {

// Records the contacts its object receives, as "collision Other#Tag" or
// "trigger Other#Tag", and can end its object on the first one.
class ContactLog : public engine::Behaviour {
  ENGINE_COMPONENT(ContactLog)

 public:
  enum class Reaction { None, Deactivate, Destroy };
  Reaction reaction = Reaction::None;
  std::vector<std::string> events;
  // Also records here, for objects that are gone by the time the test looks.
  std::vector<std::string>* mirror = nullptr;

 protected:
  void OnCollisionBegin(engine::GameObject& other) override { Record("collision", other); }
  void OnTriggerBegin(engine::GameObject& other) override { Record("trigger", other); }

 private:
  void Record(const char* kind, engine::GameObject& other) {
    events.push_back(std::string(kind) + " " + other.name() + "#" + other.tag());
    if (mirror) mirror->push_back(events.back());
    if (reaction == Reaction::Deactivate) gameObject()->SetActive(false);
    if (reaction == Reaction::Destroy) engine::Engine::Get().world().Destroy(gameObject());
  }
};

// A headless engine at one physics step per frame, with the physics system.
struct PhysicsWorld {
  explicit PhysicsWorld(double frameTime = 0.02) : h(Config(frameTime)) {
    h.engine->registry().Register<ContactLog>();
    auto system = std::make_unique<engine::PhysicsSystem>();
    physics = system.get();
    h.engine->AddSystem(std::move(system));
    h.world().CreateScene("Test");
  }
  static engine::EngineConfig Config(double frameTime) {
    engine::EngineConfig c;
    c.fixedDeltaTime = frameTime;
    return c;
  }

  engine::World& world() { return h.world(); }
  void Frames(int n) { h.Frames(n); }

  engine::GameObject* Object(const std::string& name, engine::Vec2 at,
                             engine::GameObject* parent = nullptr) {
    engine::GameObject* o = world().CreateObject(name, parent);
    o->transform().SetPosition(engine::Vec3(at));
    return o;
  }
  // A dynamic ball of radius r with a contact log.
  engine::GameObject* Ball(const std::string& name, engine::Vec2 at, float r = 0.5f) {
    engine::GameObject* o = Object(name, at);
    o->AddComponent<engine::RigidBody2D>();
    o->AddComponent<engine::CircleCollider2D>()->SetRadius(r);
    o->AddComponent<ContactLog>();
    return o;
  }
  // A box without a rigid body (static), with a contact log.
  engine::GameObject* Box(const std::string& name, engine::Vec2 at, engine::Vec2 size,
                          bool trigger = false) {
    engine::GameObject* o = Object(name, at);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    o->AddComponent<ContactLog>();
    return o;
  }
  static std::vector<std::string>& Log(engine::GameObject* o) {
    return o->GetComponent<ContactLog>()->events;
  }
  std::string ErrorLog() { return testing_support::ReadFile(h.data / "tapclimb.log"); }

  testing_support::HeadlessEngine h;
  engine::PhysicsSystem* physics = nullptr;
};

}  // namespace physics_test
