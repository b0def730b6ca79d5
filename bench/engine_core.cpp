// Core engine costs: scene queries, template copies and the frame loop.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

class Idle : public engine::Behaviour {
  ENGINE_COMPONENT(Idle)
 protected:
  // Empty on purpose: a frame over these behaviours times the engine's own loop and calls, not
  // work done by a behaviour.
  void OnUpdate() override {}
};

class Other : public engine::Behaviour {
  ENGINE_COMPONENT(Other)
};

engine::EngineConfig Config() {
  engine::EngineConfig c;
  c.headless = true;
  c.quietLog = true;
  return c;
}

// 1,000 objects, one behaviour each; a tenth of them are of the queried type.
void FillScene(engine::World& w) {
  w.CreateScene("Bench");
  for (int i = 0; i < 1000; ++i) {
    engine::GameObject* o = w.CreateObject("o" + std::to_string(i));
    if (i % 10 == 0)
      o->AddComponent<Idle>();
    else
      o->AddComponent<Other>();
  }
}

void BM_FindObjectsOfType_1000Objects(benchmark::State& state) {
  engine::Engine e(Config());
  FillScene(e.world());
  // The engine and its scene are built before the loop and so stay untimed; DoNotOptimize keeps
  // the query from being dropped as unused.
  for (auto _ : state) benchmark::DoNotOptimize(e.world().FindObjectsOfType<Idle>());
}
BENCHMARK(BM_FindObjectsOfType_1000Objects);

void BM_InstantiateAndDestroy_10ObjectTemplate(benchmark::State& state) {
  engine::Engine e(Config());
  engine::World& w = e.world();
  w.CreateScene("Bench");
  // The template lives in a scene of its own, apart from the world's "Bench" scene, and must
  // outlive the loop, which copies from root.
  engine::Scene holder("template");
  engine::GameObject* root = holder.CreateObject("Root");
  root->AddComponent<Idle>();
  // Nine children and the root make the ten objects.
  for (int i = 0; i < 9; ++i)
    holder.CreateObject("c" + std::to_string(i), root)->AddComponent<Other>();
  for (auto _ : state) {
    engine::GameObject* copy = w.Instantiate(*root);
    w.Destroy(copy);
    // Part of the timed cycle: each iteration copies, destroys and clears out before the next copy
    // is made.
    w.RemoveDestroyed();
  }
}
BENCHMARK(BM_InstantiateAndDestroy_10ObjectTemplate);

void BM_Frame_1000IdleBehaviours(benchmark::State& state) {
  engine::Engine e(Config());
  engine::World& w = e.world();
  w.CreateScene("Bench");
  for (int i = 0; i < 1000; ++i) w.CreateObject("o")->AddComponent<Idle>();
  // One untimed frame first, so that first-frame work stays out of the figures.
  e.RunFrame();
  for (auto _ : state) e.RunFrame();
}
BENCHMARK(BM_Frame_1000IdleBehaviours);

}  // namespace
