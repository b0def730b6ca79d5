#pragma once

#include "engine/Engine.h"

// Behaviours of the engine demo scene: a ball that recolours in a trigger zone,
// chimes on contact and can be dropped again, and a counter that an animation
// event ticks.
namespace demo {

class DemoBall : public engine::Behaviour {
  ENGINE_COMPONENT(DemoBall)
 public:
  engine::Vec3 dropFrom{0, 4, 0};
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, dropFrom); }
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("Drop", [this] { Drop(); });
  }
  void Drop();

  void OnCollisionBegin(engine::GameObject& other) override;
  void OnTriggerBegin(engine::GameObject& other) override;

 protected:
  void OnUpdate() override;
};

class DemoCounter : public engine::Behaviour {
  ENGINE_COMPONENT(DemoCounter)
 public:
  std::int32_t count = 0;
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("Tick", [this] { Tick(); });
  }
  void Tick();
};

void RegisterDemoComponents(engine::ComponentRegistry& registry);

}  // namespace demo
