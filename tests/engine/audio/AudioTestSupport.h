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

// Makes the checksum of every whole page right again after bytes were changed
// (so that a test reaches what lies past the page check).
inline void FixOggChecksums(std::string& s) {
  auto* p = reinterpret_cast<unsigned char*>(s.data());
  for (std::size_t at = 0; at + 27 <= s.size() && s.compare(at, 4, "OggS") == 0;) {
    const std::size_t segments = p[at + 26];
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments && at + 27 + i < s.size(); ++i) size += p[at + 27 + i];
    if (at + size > s.size()) return;
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned char byte = (i >= 22 && i < 26) ? 0 : p[at + i];
      crc ^= static_cast<std::uint32_t>(byte) << 24;
      for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) p[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    at += size;
  }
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
