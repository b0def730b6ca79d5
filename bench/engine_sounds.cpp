// What start-up spends on the game's sounds: loading every clip of the built
// content's Sounds folder, as the sound player does when the main scene starts
// (the files come from the page cache after the first round).
#include <benchmark/benchmark.h>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"

namespace {

void BM_LoadTheSoundsFolder(benchmark::State& state) {
  engine::Resources resources;
  resources.SetRoot(TAPCLIMB_BUILD_CONTENT);
  std::size_t clips = 0;
  for (auto _ : state) {
    resources.Clear();
    std::string error;
    const auto all = resources.LoadAll<engine::AudioClip>("Sounds", &error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    clips = all.size();
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_LoadTheSoundsFolder)->Unit(benchmark::kMillisecond);

}  // namespace
