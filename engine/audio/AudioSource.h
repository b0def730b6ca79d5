#pragma once

#include <memory>

#include "engine/assets/AssetRef.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays a clip through the AudioSystem's mixer. Play positions come from the
// mixer (the audio thread in a window, the null device headless).
//
// An inactive object is silent: deactivating it stops the source (and rewinds
// it); activating it again plays from the start when playOnAwake is set. Play()
// on an inactive object does nothing. A non-looping clip stops at its end with
// time() at the clip's length; Stop() rewinds to 0.
class AudioSource final : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  AudioSource() = default;
  // A copy (template instantiation) has no voice and is not playing.
  AudioSource(const AudioSource& o)
      : Component(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), volume(o.volume) {}

  AssetRef<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = true;  // play when created or activated
  float volume = 1;         // 0..1

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, clip);
    ENGINE_FIELD(v, loop);
    ENGINE_FIELD(v, playOnAwake);
    ENGINE_FIELD(v, volume);
  }

  // From the start of the clip.
  void Play();
  void Stop();
  bool isPlaying() const;
  // Seconds into the clip.
  double time() const;
  void SetTime(double seconds);
  double clipLength() const { return clip ? clip->length() : 0.0; }
  // A new clip stops the source; Play() starts it.
  void SetClip(std::shared_ptr<AudioClip> c);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  friend class AudioSystem;
  // The mixer of the engine's AudioSystem; null without one (then the source
  // only remembers whether it was started).
  static Mixer* FindMixer();
  // This source's voice, created on first use, with the current clip.
  Mixer::VoiceId Voice(Mixer& m);

  Mixer::VoiceId voice_ = 0;
  const AudioClip* voiceClip_ = nullptr;  // identity of the clip the voice holds
  bool startedWithoutMixer_ = false;
};

}  // namespace engine
