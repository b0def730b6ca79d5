#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// The voice table shared by the main thread (sources start, stop, seek and read
// play positions) and the audio thread (Mix). One mutex guards it; the audio
// thread holds it only while it sums one buffer, which takes microseconds, so
// the main thread never waits long and play positions are the mixer's own.
class Mixer {
 public:
  using VoiceId = std::uint32_t;  // 0 is no voice

  struct VoiceState {
    bool playing = false;
    double time = 0;  // seconds into the clip
  };
  // The per-frame settings of a source, pushed in one batch.
  struct VoiceSettings {
    VoiceId id = 0;
    bool loop = false;
    float volume = 1;
  };

  // A stopped voice without a clip.
  VoiceId Add();
  void Remove(VoiceId id);
  std::size_t voiceCount() const;

  // A new clip stops the voice and rewinds it.
  void SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip);
  void SetLoop(VoiceId id, bool loop);
  void SetVolume(VoiceId id, float volume);
  void Update(std::span<const VoiceSettings> settings);
  // From the start; a voice without a clip stays silent and stopped.
  void Play(VoiceId id);
  // Stops and rewinds.
  void Stop(VoiceId id);
  // Seeks, clamped to the clip; a voice that is not playing stays stopped.
  void SetTime(VoiceId id, double seconds);
  VoiceState State(VoiceId id) const;

  // Audio thread: writes frames of interleaved stereo (2 floats per frame), the
  // sum of every playing voice scaled by its volume, clamped to [-1, 1], and
  // moves the voices on. A looping voice wraps at its clip's end; any other
  // stops there, its position left at the clip's length.
  void Mix(float* out, std::size_t frames);
  // The null device: moves the voices on as Mix would, without sound.
  void Advance(std::size_t frames);

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playing = false;
    float volume = 1;
    std::size_t pos = 0;  // frame
  };
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  static void MixVoice(Voice& v, float* out, std::size_t frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace engine
