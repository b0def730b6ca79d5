#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/tools/soundgen/OggVorbisWriter.h"
#include "engine/audio/AudioClip.h"
#include "tests/support/TestSupport.h"

namespace audio_test {

// An Ogg Vorbis file; sample(frame, channel) in [-1, 1].
inline std::string OggBytes(int rate, int channels, int frames,
                            const std::function<float(int, int)>& sample, float quality = 0.4f) {
  std::vector<float> s(static_cast<std::size_t>(frames * channels));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(f * channels + c)] = sample(f, c);
  std::string bytes, error;
  if (!soundgen::EncodeOggVorbis(s.data(), static_cast<std::size_t>(frames), channels, rate,
                                 quality, 1, bytes, error))
    ADD_FAILURE() << error;
  return bytes;
}

// A clip of constant left and right values, already in the mixer's format.
inline std::shared_ptr<engine::AudioClip> Constant(double seconds, float left, float right) {
  const auto frames = static_cast<std::size_t>(seconds * engine::AudioFormat::kSampleRate);
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    s[2 * i] = left;
    s[2 * i + 1] = right;
  }
  return engine::AudioClip::FromSamples(s);
}

// What a float sample becomes in a 16-bit clip.
inline float Pcm(float v) {
  return static_cast<float>(std::lround(v * 32767.0f)) / 32768.0f;
}

}  // namespace audio_test
