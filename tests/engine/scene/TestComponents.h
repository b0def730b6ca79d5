/*
 * Records engine calls as text, so a test can compare their order with a plain list of strings.
 * Recorder appends its label and the step to the one journal shared by the whole test program;
 * lifecycle_test.cpp defines that journal, and tests clear it before they count on its content.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

// Small behaviours that record what the engine does to them.
namespace test_components {

// Shared, ordered log of lifecycle calls: "name:create", "name:start", "name:update@F".
std::vector<std::string>& Journal();

class Recorder : public engine::Behaviour {
  ENGINE_COMPONENT(Recorder)
 public:
  std::string label;
  std::int32_t count = 0;
  float speed = 1;
  engine::Handle<engine::GameObject> target;
  engine::Handle<Recorder> peer;
  std::vector<std::int32_t> numbers;

  // Fields listed here can be set from JSON and are copied by Instantiate.
  void VisitFields(engine::FieldVisitor& v) override {
    ENGINE_FIELD(v, label);
    ENGINE_FIELD(v, count);
    ENGINE_FIELD(v, speed);
    ENGINE_FIELD(v, target);
    ENGINE_FIELD(v, peer);
    ENGINE_FIELD(v, numbers);
  }

 protected:
  void OnCreate() override { Journal().push_back(label + ":create"); }
  void OnStart() override { Journal().push_back(label + ":start"); }
  void OnUpdate() override {
    Journal().push_back(label + ":update@" +
                        std::to_string(engine::Engine::Get().time().frameCount));
  }
};

inline void RegisterTestComponents(engine::ComponentRegistry& r) {
  r.Register<Recorder>();
}

}  // namespace test_components
