// The whole game on its committed replays: headless simulation speed, and the
// cost of drawing the busiest moment of an Infinity run.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>

#include "apps/tools/solve/Search.h"
#include "apps/tools/solve/Simulation.h"
#include "engine/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/core/StateTrace.h"

namespace {

struct Replay {
  std::vector<solve::ScriptLine> lines;
  std::uint64_t frames = 0;
};

Replay Load(const std::string& name) {
  Replay r;
  const std::string file = std::string(TAPCLIMB_REPLAYS) + "/" + name;
  engine::InputScript script;
  std::string error;
  if (!engine::InputScript::Load(file, script, error)) return r;
  r.lines = solve::LinesOf(script);
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# frames: ", 0) == 0) r.frames = std::stoull(line.substr(10));
  return r;
}

solve::SimulationSetup Setup(const std::string& record) {
  solve::SimulationSetup setup;
  setup.content = TAPCLIMB_BUILD_CONTENT;
  setup.saveRecord = record;
  setup.inlineWorkers = false;  // as the game runs
  return setup;
}

// Runs the simulation to `frames`, feeding the script's events.
void RunTo(solve::Simulation& sim, const Replay& r, std::size_t& next, std::uint64_t frames,
           const std::function<void()>& afterFrame = {}) {
  while (sim.nextFrame() < frames) {
    std::vector<engine::InputEvent> events;
    while (next < r.lines.size() && r.lines[next].frame == sim.nextFrame())
      events.push_back(r.lines[next++].event);
    if (!sim.Frame(events)) return;
    if (afterFrame) afterFrame();
  }
}

// A whole replay per iteration (engine and scene included); the counters give
// frames per second, the median and 99th-percentile cost of one frame and the
// peak resident memory of the process.
void ReplayHeadless(benchmark::State& state, const std::string& file, const std::string& record) {
  const Replay r = Load(file);
  if (r.frames == 0) {
    state.SkipWithError(("tests/replays/" + file + " is missing or has no frames line").c_str());
    return;
  }
  const auto setup = Setup(record);
  std::uint64_t frames = 0;
  std::vector<double> costs;
  for (auto _ : state) {
    solve::Simulation sim(setup);
    std::size_t next = 0;
    auto last = std::chrono::steady_clock::now();
    RunTo(sim, r, next, r.frames, [&] {
      const auto now = std::chrono::steady_clock::now();
      costs.push_back(std::chrono::duration<double, std::micro>(now - last).count());
      last = now;
    });
    frames += sim.nextFrame();
  }
  std::sort(costs.begin(), costs.end());
  auto at = [&](double p) {
    return costs.empty()
               ? 0.0
               : costs[static_cast<std::size_t>(p * static_cast<double>(costs.size() - 1))];
  };
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  double simulated = 0;
  for (double c : costs) simulated += c;
  // Frames per second of the frames alone, start-up (engine, scene, sounds) left out.
  state.counters["frames_only_fps"] =
      simulated > 0 ? static_cast<double>(costs.size()) / (simulated * 1e-6) : 0;
  state.counters["frame_p50_us"] = at(0.5);
  state.counters["frame_p99_us"] = at(0.99);
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Replay_Level20_Headless(benchmark::State& state) {
  ReplayHeadless(state, "level20.input", R"({"level":20,"bestScore":0})");
}
BENCHMARK(BM_Replay_Level20_Headless)->Unit(benchmark::kMillisecond);

void BM_Replay_Infinity_Headless(benchmark::State& state) {
  ReplayHeadless(state, "infinity-seed1.input", R"({"level":1,"bestScore":30})");
}
BENCHMARK(BM_Replay_Infinity_Headless)->Unit(benchmark::kMillisecond);

// The Infinity replay run up to its busiest frame (the most live obstacles),
// drawn at w x h offscreen.
struct Busiest {
  std::unique_ptr<solve::Simulation> sim;
  std::size_t obstacles = 0;
  std::uint64_t frame = 0;
  std::string error;
};

Busiest AtBusiestInfinityMoment(int w, int h) {
  Busiest out;
  const Replay r = Load("infinity-seed1.input");
  if (r.frames == 0) {
    out.error = "tests/replays/infinity-seed1.input is missing or has no frames line";
    return out;
  }
  auto setup = Setup(R"({"level":1,"bestScore":30})");
  setup.width = w;
  setup.height = h;
  {
    solve::Simulation sim(setup);
    std::size_t next = 0;
    RunTo(sim, r, next, r.frames, [&] {
      const auto s = StateTrace::Snapshot();
      if (s.contains("lets") && s["lets"].get<std::size_t>() > out.obstacles) {
        out.obstacles = s["lets"].get<std::size_t>();
        out.frame = sim.nextFrame();
      }
    });
  }
  out.sim = std::make_unique<solve::Simulation>(setup);
  std::size_t next = 0;
  RunTo(*out.sim, r, next, out.frame);
  return out;
}

// The game's own drawing of that frame: the UI's items, the world's, then the
// rasterising of the list.
void BM_RenderFrame_BusiestInfinityMoment(benchmark::State& state) {
  Busiest at =
      AtBusiestInfinityMoment(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!at.sim) {
    state.SkipWithError(at.error.c_str());
    return;
  }
  engine::Engine& eng = at.sim->engine();
  auto* render = eng.FindSystem<engine::RenderSystem>();
  auto* ui = eng.FindSystem<engine::UISystem>();
  if (!render || !ui) {
    state.SkipWithError("no render or UI system");
    return;
  }
  auto frame = [&] {
    ui->OnRender(eng);
    render->RenderFrame(eng);
  };
  frame();  // warm: target, fonts, text textures
  for (auto _ : state) frame();
  state.counters["obstacles"] = static_cast<double>(at.obstacles);
  state.counters["frame"] = static_cast<double>(at.frame);
}
BENCHMARK(BM_RenderFrame_BusiestInfinityMoment)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

// The drawing floor: the same frame's triangles and texts drawn by a plain SDL
// loop (software renderer on a surface, text textures made once) and nothing else.
void BM_DrawingFloor_BusiestInfinityMoment(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Busiest at = AtBusiestInfinityMoment(w, h);
  if (!at.sim) {
    state.SkipWithError(at.error.c_str());
    return;
  }
  engine::Engine& eng = at.sim->engine();
  auto* render = eng.FindSystem<engine::RenderSystem>();
  auto* ui = eng.FindSystem<engine::UISystem>();
  ui->OnRender(eng);
  const engine::DrawList list = render->CaptureFrame();
  const float screenH = static_cast<float>(eng.input().screenHeight());

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (TTF_Init() != 0 || !r) {
    state.SkipWithError("no SDL software renderer or SDL_ttf");
    return;
  }
  std::vector<SDL_Vertex> verts;
  for (const auto& v : list.vertices())
    verts.push_back({{v.position.x, screenH - v.position.y},
                     {static_cast<Uint8>(v.color.r * 255), static_cast<Uint8>(v.color.g * 255),
                      static_cast<Uint8>(v.color.b * 255), static_cast<Uint8>(v.color.a * 255)},
                     {0, 0}});
  struct Step {
    std::vector<int> indices;  // a batch of triangles, or empty for a text
    SDL_Texture* text = nullptr;
    SDL_FRect at{};
  };
  std::vector<Step> steps;
  std::map<int, TTF_Font*> fonts;
  for (const auto& item : list.Sorted()) {
    if (item.kind == engine::DrawList::Kind::Triangles) {
      if (steps.empty() || steps.back().text) steps.emplace_back();
      for (std::uint32_t k = 0; k < item.count; ++k)
        steps.back().indices.push_back(static_cast<int>(list.indices()[item.first + k]));
      continue;
    }
    const auto& t = list.texts()[item.first];
    if (t.run.text.empty()) continue;
    TTF_Font*& font = fonts[t.run.pixelSize];
    if (!font)
      font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", t.run.pixelSize);
    if (!font) continue;
    SDL_Surface* glyphs =
        TTF_RenderUTF8_Blended(font, t.run.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) continue;
    Step step;
    step.text = SDL_CreateTextureFromSurface(r, glyphs);
    step.at = {t.topLeft.x, screenH - t.topLeft.y, static_cast<float>(glyphs->w),
               static_cast<float>(glyphs->h)};
    SDL_FreeSurface(glyphs);
    steps.push_back(step);
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 20, 24, 40, 255);
    SDL_RenderClear(r);
    for (const Step& step : steps) {
      if (step.text)
        SDL_RenderCopyF(r, step.text, nullptr, &step.at);
      else
        SDL_RenderGeometry(r, nullptr, verts.data(), static_cast<int>(verts.size()),
                           step.indices.data(), static_cast<int>(step.indices.size()));
    }
    SDL_RenderFlush(r);
  }
  state.counters["triangles"] = static_cast<double>(list.indices().size() / 3);
  state.counters["texts"] = static_cast<double>(list.texts().size());
  for (const Step& step : steps)
    if (step.text) SDL_DestroyTexture(step.text);
  for (auto& [size, font] : fonts) TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawingFloor_BusiestInfinityMoment)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

}  // namespace
