// The headless frame step of the Level-20 replay natively, paced as a page's
// animation frames pace the web build's: one step, then the rest of a 60 Hz
// frame idle, so that caches and branch predictors cool between steps as they
// do in a browser. bench/web_bench.mjs sets the browser's step beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/Player.h"

namespace {

using Clock = std::chrono::steady_clock;

double Quantile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_PacedFrames_Level20(benchmark::State& state) {
  const bench::Replay r = bench::LoadReplay("level20.input");
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  const auto period = std::chrono::microseconds(16667);
  std::vector<double> costs;
  for (auto _ : state) {
    bench::Player p(r);
    if (!p.ok()) {
      state.SkipWithError("the replay does not start");
      return;
    }
    while (p.frames() < r.frames) {
      const auto start = Clock::now();
      const bool going = p.Frame();
      costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (!going) break;
      std::this_thread::sleep_until(start + period);
    }
  }
  state.counters["frame_p50_us"] = Quantile(costs, 0.5);
  state.counters["frame_p99_us"] = Quantile(costs, 0.99);
}
BENCHMARK(BM_PacedFrames_Level20)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
