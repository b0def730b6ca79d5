/*
 * Drives one mixer voice from a component's fields and activation events. The voice is made on
 * first use by Play or SetTime, through Voice, and removed in OnDestroyed. Without a mixer, a flag
 * stands in for the playing state.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Mixer* AudioSource::FindMixer() {
  Engine* e = Engine::TryGet();
  AudioSystem* s = e ? e->FindSystem<AudioSystem>() : nullptr;
  return s ? &s->mixer() : nullptr;
}

Mixer::VoiceId AudioSource::Voice(Mixer& m) {
  if (!voice_) voice_ = m.Add();
  // Setting a clip stops and rewinds the voice, so it is done only on a change; otherwise SetTime
  // would halt a playing source.
  if (voiceClip_ != clip.get()) {
    m.SetClip(voice_, clip.shared());
    voiceClip_ = clip.get();
    AudioSystem::PrepareClip(clip.shared());
  }
  return voice_;
}

void AudioSource::Play() {
  // Only live objects sound: not inactive ones, nor templates outside the world.
  const GameObject* o = gameObject();
  if (!o || !o->activeInHierarchy() || !o->scene() || !o->scene()->isLive()) return;
  Mixer* m = FindMixer();
  if (!m) {
    startedWithoutMixer_ = clip && clip->frames() > 0;
    return;
  }
  const Mixer::VoiceId id = Voice(*m);
  // Set before Play because the audio thread may mix before the frame-end update.
  m->SetLoop(id, loop);
  m->SetVolume(id, volume);
  m->Play(id);
}

void AudioSource::Stop() {
  startedWithoutMixer_ = false;
  if (!voice_) return;
  if (Mixer* m = FindMixer()) m->Stop(voice_);
}

bool AudioSource::isPlaying() const {
  if (Mixer* m = voice_ ? FindMixer() : nullptr) return m->State(voice_).playing;
  return startedWithoutMixer_;
}

double AudioSource::time() const {
  if (Mixer* m = voice_ ? FindMixer() : nullptr) return m->State(voice_).time;
  return 0;
}

void AudioSource::SetTime(double seconds) {
  if (Mixer* m = FindMixer()) m->SetTime(Voice(*m), seconds);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
  clip.Set(std::move(c));
  startedWithoutMixer_ = false;
  // Without a voice the field is enough: Voice hands the clip over on first use.
  if (!voice_) return;
  if (Mixer* m = FindMixer()) {
    m->SetClip(voice_, clip.shared());
    voiceClip_ = clip.get();
    AudioSystem::PrepareClip(clip.shared());
  }
}

void AudioSource::OnActivated() {
  if (playOnAwake) Play();
}

void AudioSource::OnDeactivated() {
  Stop();
}

void AudioSource::OnDestroyed() {
  // Zero marks having no voice, so later calls leave the removed id alone.
  if (voice_)
    if (Mixer* m = FindMixer()) m->Remove(voice_);
  voice_ = 0;
  voiceClip_ = nullptr;
}

}  // namespace engine
