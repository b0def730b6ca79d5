// The whole game on its committed replays: headless simulation speed, and the
// cost of drawing the busiest moment of an Infinity run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "apps/tools/solve/Search.h"
#include "apps/tools/solve/Simulation.h"
#include "engine/Engine.h"
#include "engine/render/RenderSystem.h"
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

void BM_RenderFrame_BusiestInfinityMoment_540x960(benchmark::State& state) {
  const Replay r = Load("infinity-seed1.input");
  if (r.frames == 0) {
    state.SkipWithError("tests/replays/infinity-seed1.input is missing or has no frames line");
    return;
  }
  const auto setup = Setup(R"({"level":1,"bestScore":30})");
  // First pass: the frame with the most live obstacles.
  std::uint64_t busiest = 0;
  std::size_t most = 0;
  {
    solve::Simulation sim(setup);
    std::size_t next = 0;
    RunTo(sim, r, next, r.frames, [&] {
      const auto s = StateTrace::Snapshot();
      if (s.contains("lets") && s["lets"].get<std::size_t>() > most) {
        most = s["lets"].get<std::size_t>();
        busiest = sim.nextFrame();
      }
    });
  }
  solve::Simulation sim(setup);
  std::size_t next = 0;
  RunTo(sim, r, next, busiest);
  auto* render = sim.engine().FindSystem<engine::RenderSystem>();
  if (!render) {
    state.SkipWithError("no render system");
    return;
  }
  render->RenderFrame(sim.engine());  // warm: target, fonts, text textures
  for (auto _ : state) render->RenderFrame(sim.engine());
  state.counters["obstacles"] = static_cast<double>(most);
  state.counters["frame"] = static_cast<double>(busiest);
}
BENCHMARK(BM_RenderFrame_BusiestInfinityMoment_540x960)->Unit(benchmark::kMillisecond);

}  // namespace
