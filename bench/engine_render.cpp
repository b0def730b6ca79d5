// Rendering cost: one frame into the headless software target.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"

namespace {

// Times RenderFrame on a fixed, reproducible scene. The benchmark builds an engine from the
// headless config, adds the render system, then has FillScene create the camera, shapes, texts and
// trails and run 30 engine frames so that the trails have history. After one untimed draw, the
// loop calls the render system directly rather than RunFrame, so stepping the engine stays out of
// the measured time. The scene uses no random values.
engine::EngineConfig Config() {
  engine::EngineConfig c;
  c.headless = true;
  c.quietLog = true;
  c.width = 540;
  c.height = 960;
  return c;
}

// A screenful like the game's: 60 shapes of every kind, 3 trails with half a
// second of points, 10 short texts (score-sized and label-sized).
void FillScene(engine::Engine& e) {
  engine::World& w = e.world();
  w.CreateScene("Bench");
  engine::GameObject* cam = w.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<engine::Camera>();
  const engine::ShapeKind kinds[] = {engine::ShapeKind::Circle,     engine::ShapeKind::Box,
                                     engine::ShapeKind::RoundedBox, engine::ShapeKind::Triangle,
                                     engine::ShapeKind::Star,       engine::ShapeKind::Heart};
  for (int i = 0; i < 60; ++i) {
    engine::GameObject* o = w.CreateObject("Shape" + std::to_string(i));
    // Seven columns span x from -2.4 to 2.4, and i / 7 picks the row: i = 59 lands in column 3,
    // row 8, at (0, 1.5).
    o->transform().SetPosition(
        {-2.4f + 0.8f * static_cast<float>(i % 7), -4.5f + 0.75f * static_cast<float>(i / 7), 0});
    o->transform().SetLocalRotation(engine::Quat::FromEulerZ(static_cast<float>(i * 17)));
    auto* s = o->AddComponent<engine::SpriteRenderer>();
    s->shape.kind = kinds[i % 6];
    s->shape.size = {0.6f + 0.1f * static_cast<float>(i % 4), 0.6f};
    // With six kinds in rotation, i % 3 == 0 always meets kinds 0 and 3, so only circles and
    // triangles are translucent.
    s->SetColor({0.2f + 0.01f * static_cast<float>(i), 0.6f, 0.9f, i % 3 == 0 ? 0.7f : 1.0f});
    s->sortingOrder = i % 5;
  }
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* o = w.CreateObject("Text" + std::to_string(i));
    o->transform().SetPosition({0, -4.0f + 0.9f * static_cast<float>(i), 0});
    auto* t = o->AddComponent<engine::TextMesh>();
    t->text = i == 0 ? "12345" : "Level " + std::to_string(i);
    t->fontSize = i == 0 ? 1.0f : 0.4f;
    // Above the shapes' highest order, 4.
    t->sortingOrder = 10;
  }
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* o = w.CreateObject("Trail" + std::to_string(i));
    auto* t = o->AddComponent<engine::TrailRenderer>();
    t->width = 0.4f;
    t->minVertexDistance = 0.02f;
  }
  // Half a second of zigzag movement gives the trails their points.
  for (int f = 0; f < 30; ++f) {
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* o = w.Find("Trail" + std::to_string(i));
      const float t = static_cast<float>(f) / 30.0f;
      // Each frame moves x by 4/30, about 0.13, well over the 0.02 minimum vertex distance.
      o->transform().SetPosition(
          {-2.0f + 4.0f * t, -3.0f + 3.0f * static_cast<float>(i) + std::sin(t * 12.0f), 0});
    }
    e.RunFrame();
  }
}

void BM_RenderFrame_60Shapes3Trails10Texts(benchmark::State& state) {
  engine::Engine e(Config());
  e.AddSystem(std::make_unique<engine::RenderSystem>(e));
  // Must follow AddSystem, because FillScene already runs frames.
  FillScene(e);
  auto* render = e.FindSystem<engine::RenderSystem>();
  render->RenderFrame(e);  // warm: target, fonts and text textures
  for (auto _ : state) render->RenderFrame(e);
}
BENCHMARK(BM_RenderFrame_60Shapes3Trails10Texts)->Unit(benchmark::kMillisecond);

}  // namespace
