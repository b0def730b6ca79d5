// The mixer's cost per device buffer: 10 ms of stereo at 48 kHz (480 frames)
// with two playing sources, one looping across its end within the buffer; and
// the same with the game's own clips, the music decoded as it streams.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone(std::size_t frames) {
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
  return engine::AudioClip::FromSamples(std::move(s));
}

void BM_Mix10msTwoSources(benchmark::State& state) {
  engine::Mixer m;
  const auto music = m.Add(), effect = m.Add();
  m.SetClip(music, Tone(48000 * 16));
  m.SetClip(effect, Tone(1000));  // short: wraps inside buffers
  m.SetLoop(music, true);
  m.SetLoop(effect, true);
  m.SetVolume(effect, 0.5f);
  m.Play(music);
  m.Play(effect);
  std::vector<float> out(480 * 2);
  for (auto _ : state) {
    m.Mix(out.data(), 480);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Mix10msTwoSources);

void BM_Mix10msStreamedMusicAndAJingle(benchmark::State& state) {
  const std::filesystem::path sounds = std::filesystem::path(TAPCLIMB_BUILD_CONTENT) / "Sounds";
  std::string error;
  auto music = engine::AudioClip::LoadFromFile(sounds / "InGameInfinity.ogg", error);
  auto jingle = engine::AudioClip::LoadFromFile(sounds / "NewScore.ogg", error);
  if (!music || !jingle || !music->ReadNow(error) || !jingle->ReadNow(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Mixer m;
  const auto a = m.Add(), b = m.Add();
  m.SetClip(a, music);
  m.SetClip(b, jingle);
  m.SetLoop(a, true);
  m.SetLoop(b, true);
  m.Play(a);
  m.Play(b);
  std::vector<float> out(480 * 2);
  for (auto _ : state) {
    m.Mix(out.data(), 480);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Mix10msStreamedMusicAndAJingle)->Unit(benchmark::kMicrosecond);

}  // namespace
