#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// The mixer's one format: every clip is converted to it when loaded.
struct AudioFormat {
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;  // interleaved left, right
};

// Sound from a WAV resource ("Sounds/Menu"), held as float stereo samples at the
// mixer's rate. Immutable once loaded, so the audio thread may read it freely.
class AudioClip final : public Asset {
 public:
  static constexpr std::string_view kExtension = ".wav";
  // Any WAV that SDL reads (PCM 8/16/24/32-bit, float, ADPCM...), any rate and
  // channel count; converted and resampled on load.
  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& file,
                                                 std::string& error);
  // A clip from samples already in the mixer's format (tests, generated sound).
  static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleavedStereo);

  const std::vector<float>& samples() const { return samples_; }
  std::size_t frames() const { return samples_.size() / AudioFormat::kChannels; }
  // Seconds.
  double length() const { return static_cast<double>(frames()) / AudioFormat::kSampleRate; }

 private:
  std::vector<float> samples_;
};

}  // namespace engine
