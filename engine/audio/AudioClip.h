#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// The mixer's one format: every clip plays as it.
struct AudioFormat {
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;  // interleaved left, right
};

// A clip's sound, once it has been read: either its samples, decoded whole, or
// (for long clips) its compressed file, which the mixer decodes as it plays.
struct AudioClipData {
  std::vector<std::int16_t> samples;  // interleaved stereo at the mixer's rate
  std::string compressed;             // the whole Ogg Vorbis file, when streamed
  std::size_t decoderBytes = 0;       // the memory its decoder needs, when streamed
};

// Sound from an Ogg Vorbis resource ("Sounds/Menu"). Loading reads only the
// file's header and its length (so start-up stays quick and a missing or broken
// file is named at once); the sound itself is read later, off the main thread
// (AudioSystem::Prepare), and installed once: until then the clip plays silent,
// with its play positions moving on as usual. Clips of more than kStreamAbove
// seconds at the mixer's rate keep only their compressed file and are decoded
// while they play; the others are decoded whole to 16-bit stereo at 48 kHz.
class AudioClip final : public Asset {
 public:
  static constexpr std::string_view kExtension = ".ogg";
  static constexpr double kStreamAbove = 8.0;

  // The header of any Ogg Vorbis file, mono or stereo, at any rate (a clip at
  // another rate is resampled when it is decoded, and never streamed).
  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& file,
                                                 std::string& error);
  // A clip from samples already in the mixer's format (tests, generated sound),
  // ready at once; floats are rounded to 16 bits.
  static std::shared_ptr<AudioClip> FromSamples(std::vector<std::int16_t> interleavedStereo);
  static std::shared_ptr<AudioClip> FromSamples(const std::vector<float>& interleavedStereo);

  // At the mixer's rate.
  std::size_t frames() const { return frames_; }
  // Seconds.
  double length() const { return static_cast<double>(frames_) / AudioFormat::kSampleRate; }
  bool streamed() const { return streamed_; }
  const std::filesystem::path& file() const { return file_; }

  // Reads the file and decodes it (or, streamed, checks and keeps its bytes):
  // any thread, as often as asked. Null with an error naming the file.
  std::shared_ptr<const AudioClipData> Read(std::string& error) const;
  // The first data installed stays (later ones are dropped); from then on the
  // clip sounds. Main thread.
  void Install(std::shared_ptr<const AudioClipData> data);
  // Read and Install at once (tools and tests that want the sound now).
  bool ReadNow(std::string& error);
  // Null until installed; any thread.
  const AudioClipData* data() const { return data_.load(std::memory_order_acquire); }
  // True the first time only: whoever gets it reads the sound.
  bool MarkRequested() { return !requested_.exchange(true); }

 private:
  std::filesystem::path file_;
  std::size_t frames_ = 0;
  int sourceRate_ = AudioFormat::kSampleRate;
  bool streamed_ = false;
  std::shared_ptr<const AudioClipData> owner_;  // set once, before data_
  std::atomic<const AudioClipData*> data_{nullptr};
  std::atomic<bool> requested_{false};
};

}  // namespace engine
