#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "tests/support/TestSupport.h"

namespace audio_test {

// A 16-bit PCM WAV file; sample(frame, channel) in [-1, 1].
inline std::string WavBytes(int rate, int channels, int frames,
                            const std::function<float(int, int)>& sample) {
  std::string b;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto data = static_cast<std::uint32_t>(frames * channels * 2);
  b += "RIFF";
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<std::uint32_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint32_t>(channels * 2));
  u16(16);
  b += "data";
  u32(data);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample(f, c) * 32767.0f)));
  return b;
}

// A clip of constant left and right values, already in the mixer's format.
inline std::shared_ptr<engine::AudioClip> Constant(double seconds, float left, float right) {
  const auto frames = static_cast<std::size_t>(seconds * engine::AudioFormat::kSampleRate);
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    s[2 * i] = left;
    s[2 * i + 1] = right;
  }
  return engine::AudioClip::FromSamples(std::move(s));
}

}  // namespace audio_test
