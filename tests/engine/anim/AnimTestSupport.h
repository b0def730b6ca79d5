#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "tests/support/TestSupport.h"

namespace anim_test {

// Records the operations animation events call on it and takes the animated
// properties "color" and "fillAmount".
class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe)
 public:
  std::vector<std::string>* journal = nullptr;  // shared with the test, not owned
  std::string label = "probe";
  engine::Color color{};
  float fill = -1;
  std::function<void()> custom;

  void ListOperations(engine::OperationList& ops) override {
    ops.Add("Hit", [this] { Note("Hit"); });
    ops.Add("Other", [this] { Note("Other"); });
    ops.Add("Custom", [this] {
      Note("Custom");
      if (custom) custom();
    });
  }
  bool SetAnimatedProperty(std::string_view property, std::span<const float> v) override {
    if (property == "color" && v.size() == 4) {
      color = {v[0], v[1], v[2], v[3]};
      return true;
    }
    if (property == "fillAmount" && v.size() == 1) {
      fill = v[0];
      return true;
    }
    return false;
  }

 private:
  void Note(const std::string& op) {
    if (journal)
      journal->push_back(label + "." + op + "@" +
                         std::to_string(engine::Engine::Get().time().frameCount));
  }
};

// Stands for a text component: its type name is what textColor looks for.
class ProbeText : public engine::Component {
  ENGINE_COMPONENT(ProbeText)
 public:
  engine::Color color{};
  bool SetAnimatedProperty(std::string_view property, std::span<const float> v) override {
    if (property != "color") return false;
    color = {v[0], v[1], v[2], v[3]};
    return true;
  }
};

inline engine::EngineConfig QuarterSecondFrames() {
  engine::EngineConfig c;
  c.fixedDeltaTime = 0.25;  // exact in binary: clip times land on keys and events
  return c;
}

struct AnimFixture : ::testing::Test {
  testing_support::HeadlessEngine h{QuarterSecondFrames()};
  engine::World& w = h.world();
  std::vector<std::string> journal;

  AnimFixture() {
    w.CreateScene("Test");
    h.engine->AddSystem(std::make_unique<engine::AnimationSystem>());
  }

  // A controller through the resource loader, so that it has its name.
  std::shared_ptr<engine::AnimatorController> Load(const std::string& name,
                                                   const std::string& json) {
    h.AddContent("Animation/" + name + ".json", json);
    std::string error;
    auto c = h.engine->resources().Load<engine::AnimatorController>("Animation/" + name, &error);
    EXPECT_TRUE(c) << error;
    return c;
  }

  engine::Animator* Animate(engine::GameObject* obj,
                            std::shared_ptr<engine::AnimatorController> c) {
    auto* a = obj->AddComponent<engine::Animator>();
    a->SetController(std::move(c));
    return a;
  }

  Probe* AddProbe(engine::GameObject* obj, const std::string& label) {
    auto* p = obj->AddComponent<Probe>();
    p->journal = &journal;
    p->label = label;
    return p;
  }

  std::string LogText() { return testing_support::ReadFile(h.data.path() / "tapclimb.log"); }
};

}  // namespace anim_test
