// The game's own costs on its committed replays (bench/Player.h): the heap
// allocations of a steady frame, counted by a hook on every allocation of the
// game's (main) thread; the physics of the game's real world, step by step;
// and one broadcast on the real main scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/Player.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Scene.h"

// --- the allocation hook ------------------------------------------------------
// Every malloc, calloc, realloc and aligned allocation of this process passes
// here (operator new included); each thread counts its own.

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
thread_local std::uint64_t t_allocations = 0;
}

extern "C" {
void* malloc(std::size_t n) {
  ++t_allocations;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  ++t_allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  ++t_allocations;
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  ++t_allocations;
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  ++t_allocations;
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  ++t_allocations;
  *out = __libc_memalign(alignment, n);
  return *out ? 0 : ENOMEM;
}
void free(void* p) {
  __libc_free(p);
}
}

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Quantile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The frames of a replay that write a trace line (a broadcast, a delivery, a
// sound, a load, an ad, a log line...), from a traced run of it.
std::set<std::uint64_t> TracedFrames(const bench::Replay& r) {
  const auto file =
      fs::temp_directory_path() / ("tapclimb-bench-trace-" + std::to_string(::getpid()) + ".jsonl");
  {
    bench::PlayerSetup setup;
    setup.trace = file.string();
    bench::Player p(r, std::move(setup));
    while (p.ok() && p.frames() < r.frames && p.Frame()) {
    }
  }
  std::set<std::uint64_t> frames;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("{\"frame\":", 0) == 0)
      frames.insert(std::strtoull(line.c_str() + 9, nullptr, 10));
  fs::remove(file);
  return frames;
}

// Something was created or removed: components counted, and the newest one.
struct Census {
  std::size_t components = 0;
  std::uint64_t newest = 0;
  bool operator==(const Census&) const = default;
};

Census Count(engine::World& world) {
  Census c;
  c.components = world.components().size();
  if (!world.components().empty()) c.newest = world.components().back()->sequence();
  return c;
}

// A steady frame is one of a climb (before and after it) that spawns and
// recycles nothing (no component comes or goes, and no spawn still waits for
// the physics step that builds its shapes), broadcasts nothing and writes no
// trace line. Counters: how many there were, how many allocated at all, and
// the allocations of the game's thread per steady frame (mean and most).
void SteadyFrameAllocations(benchmark::State& state, const std::string& name) {
  const bench::Replay r = bench::LoadReplay(name);
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  const std::set<std::uint64_t> traced = TracedFrames(r);
  std::uint64_t steady = 0, allocating = 0, total = 0, most = 0;
  for (auto _ : state) {
    bench::Player p(r);
    if (!p.ok()) {
      state.SkipWithError(p.error().c_str());
      return;
    }
    engine::World& world = p.engine().world();
    auto* physics = p.engine().FindSystem<engine::PhysicsSystem>();
    bool shapesToBuild = false;  // a spawn whose shapes the next physics step builds
    while (p.frames() < r.frames) {
      const std::uint64_t frame = p.frames();
      const bool climbing = bench::Player::Climbing();
      const Census before = Count(world);
      const std::uint64_t steps = physics ? physics->stepCount() : 0;
      const bool spawnPending = shapesToBuild;
      const std::uint64_t a0 = t_allocations;
      const bool going = p.Frame();
      const std::uint64_t n = t_allocations - a0;
      const bool changed = !(Count(world) == before);
      const bool stepped = physics && physics->stepCount() != steps;
      shapesToBuild = changed || (shapesToBuild && !stepped);
      if (climbing && bench::Player::Climbing() && !changed && !spawnPending &&
          !traced.contains(frame)) {
        ++steady;
        total += n;
        most = std::max(most, n);
        if (n > 0) ++allocating;
      }
      if (!going) break;
    }
  }
  state.counters["steady_frames"] = static_cast<double>(steady);
  state.counters["steady_frames_allocating"] = static_cast<double>(allocating);
  state.counters["allocs_per_steady_frame"] =
      steady ? static_cast<double>(total) / static_cast<double>(steady) : 0;
  state.counters["allocs_most_in_a_steady_frame"] = static_cast<double>(most);
}

void BM_Allocations_SteadyFrame_Level20(benchmark::State& state) {
  SteadyFrameAllocations(state, "level20.input");
}
BENCHMARK(BM_Allocations_SteadyFrame_Level20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Allocations_SteadyFrame_Infinity(benchmark::State& state) {
  SteadyFrameAllocations(state, "infinity-seed1.input");
}
BENCHMARK(BM_Allocations_SteadyFrame_Infinity)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- physics of the real world -------------------------------------------------

// Stopwatch halves around the physics phase: the first system added sees the
// phase before the physics system, the last one after it (no other system
// steps physics).
struct PhysicsClock {
  Clock::time_point start;
  std::vector<double> perStep;  // microseconds per fixed step, in frames that stepped
  std::uint64_t steps = 0;
};

class PhysicsStart final : public engine::System {
 public:
  explicit PhysicsStart(PhysicsClock& c) : c_(c) {}
  void OnPhysics(engine::Engine&, double) override { c_.start = Clock::now(); }

 private:
  PhysicsClock& c_;
};

class PhysicsEnd final : public engine::System {
 public:
  explicit PhysicsEnd(PhysicsClock& c) : c_(c) {}
  void OnPhysics(engine::Engine& e, double) override {
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - c_.start).count();
    auto* physics = e.FindSystem<engine::PhysicsSystem>();
    const std::uint64_t steps = physics ? physics->stepCount() : 0;
    if (steps > c_.steps) c_.perStep.push_back(us / static_cast<double>(steps - c_.steps));
    c_.steps = steps;
  }

 private:
  PhysicsClock& c_;
};

// The fixed steps of a whole replay, each with the engine's sync of the
// transforms before it and the write-back and contacts after it, on the
// game's own world (the climb's obstacles, moved by their animators, and the
// ball). Counters: the median and 99th percentile of one step, and the bodies
// the world holds at the end.
void RealWorldPhysics(benchmark::State& state, const std::string& name) {
  const bench::Replay r = bench::LoadReplay(name);
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  PhysicsClock clock;
  std::size_t bodies = 0;
  for (auto _ : state) {
    clock.steps = 0;
    bench::PlayerSetup setup;
    setup.first.push_back(std::make_unique<PhysicsStart>(clock));
    setup.last.push_back(std::make_unique<PhysicsEnd>(clock));
    bench::Player p(r, std::move(setup));
    if (!p.ok()) {
      state.SkipWithError(p.error().c_str());
      return;
    }
    while (p.frames() < r.frames && p.Frame()) {
    }
    if (auto* physics = p.engine().FindSystem<engine::PhysicsSystem>())
      bodies = physics->bodyCount();
  }
  state.counters["step_p50_us"] = Quantile(clock.perStep, 0.5);
  state.counters["step_p99_us"] = Quantile(clock.perStep, 0.99);
  state.counters["bodies_at_end"] = static_cast<double>(bodies);
}

void BM_Physics_RealWorld_Level20(benchmark::State& state) {
  RealWorldPhysics(state, "level20.input");
}
BENCHMARK(BM_Physics_RealWorld_Level20)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_Physics_RealWorld_Infinity(benchmark::State& state) {
  RealWorldPhysics(state, "infinity-seed1.input");
}
BENCHMARK(BM_Physics_RealWorld_Infinity)->Unit(benchmark::kMillisecond)->MinTime(1);

// --- one broadcast ------------------------------------------------------------

// App.Notify with an event every controller receives and none reacts to, on
// the real main scene in the middle of the Level-20 climb.
void BM_Notify_MainSceneMidClimb(benchmark::State& state) {
  const bench::Replay r = bench::LoadReplay("level20.input");
  bench::Player p(r);
  if (!r.error.empty() || !p.ok()) {
    state.SkipWithError("the Level-20 replay did not start");
    return;
  }
  while (p.frames() < r.frames / 2 && p.Frame()) {
  }
  if (!App::Instance) {
    state.SkipWithError("no App in the main scene");
    return;
  }
  for (auto _ : state) App::Instance->Notify(Enums::EventName::Continue, nullptr, {});
  state.counters["components"] = static_cast<double>(p.engine().world().components().size());
}
BENCHMARK(BM_Notify_MainSceneMidClimb);

}  // namespace
