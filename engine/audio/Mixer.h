#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Limiter.h"

namespace engine {

class VorbisDecoder;

// The voice table shared by the main thread (sources start, stop, seek and read
// play positions) and the audio thread (Mix). One mutex guards it; the audio
// thread holds it only while it sums one buffer, which takes microseconds, so
// the main thread never waits long and play positions are the mixer's own.
//
// A voice's play position moves on whether or not its clip's sound has been
// read yet (until then it is silent), so what the game reads of a voice never
// depends on how quickly a file was read. A streamed clip is decoded while it
// plays, by the voice's own decoder, which follows the voice's position.
class Mixer {
 public:
  using VoiceId = std::uint32_t;  // 0 is no voice

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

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
  // Voices that hold a decoder of a streamed clip (at most one per voice).
  std::size_t streamCount() const;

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
  // sum of every playing voice scaled by its volume, through the limiter (its
  // headroom gain, and no sample above its ceiling; delayed by Limiter::kDelay),
  // and moves the voices on. A looping voice wraps at its clip's end; any other
  // stops there, its position left at the clip's length.
  void Mix(float* out, std::size_t frames);
  // The same sum, before the limiter (tests, and measurements of the sum).
  void Sum(float* out, std::size_t frames);
  // The null device: moves the voices on as Mix would, without sound.
  void Advance(std::size_t frames);

 private:
  struct Stream;
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playing = false;
    float volume = 1;
    std::size_t pos = 0;  // frame
    std::unique_ptr<Stream> stream;
  };
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void SumLocked(float* out, std::size_t frames);
  void MixVoice(Voice& v, float* out, std::size_t frames);
  void MixStream(Voice& v, const AudioClipData& data, float* out, std::size_t frames, float gain);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  Limiter limiter_;
  std::vector<std::int16_t> scratch_;  // one chunk of a stream, decoded
};

}  // namespace engine
