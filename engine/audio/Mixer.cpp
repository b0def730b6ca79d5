#include "engine/audio/Mixer.h"

#include <algorithm>

namespace engine {

Mixer::VoiceId Mixer::Add() {
  std::lock_guard lock(mutex_);
  const VoiceId id = next_++;
  if (next_ == 0) next_ = 1;
  voices_.emplace_back().id = id;
  return id;
}

void Mixer::Remove(VoiceId id) {
  std::shared_ptr<const AudioClip> release;  // freed outside the lock
  {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) return;
    release = std::move(it->clip);
    voices_.erase(it);
  }
}

std::size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void Mixer::SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) {
    v->clip.swap(clip);
    v->playing = false;
    v->pos = 0;
  }
}

void Mixer::SetLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->loop = loop;
}

void Mixer::SetVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::Update(std::span<const VoiceSettings> settings) {
  std::lock_guard lock(mutex_);
  for (const VoiceSettings& s : settings)
    if (Voice* v = Find(s.id)) {
      v->loop = s.loop;
      v->volume = std::clamp(s.volume, 0.0f, 1.0f);
    }
}

void Mixer::Play(VoiceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) {
    v->pos = 0;
    v->playing = v->clip && v->clip->frames() > 0;
  }
}

void Mixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) {
    v->playing = false;
    v->pos = 0;
  }
}

void Mixer::SetTime(VoiceId id, double seconds) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) {
    const std::size_t frames = v->clip ? v->clip->frames() : 0;
    const double f = std::max(0.0, seconds) * AudioFormat::kSampleRate;
    v->pos = std::min(frames, static_cast<std::size_t>(f + 0.5));
  }
}

Mixer::VoiceState Mixer::State(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  if (!v) return {};
  return {v->playing, static_cast<double>(v->pos) / AudioFormat::kSampleRate};
}

void Mixer::MixVoice(Voice& v, float* out, std::size_t frames) {
  const std::size_t n = v.clip->frames();
  const float* src = v.clip->samples().data();
  const float vol = v.volume;
  std::size_t done = 0;
  while (done < frames) {
    if (v.pos >= n) {
      if (!v.loop) break;
      v.pos = 0;
    }
    const std::size_t run = std::min(frames - done, n - v.pos);
    if (out) {
      float* o = out + 2 * done;
      const float* s = src + 2 * v.pos;
      for (std::size_t i = 0; i < 2 * run; ++i) o[i] += s[i] * vol;
    }
    done += run;
    v.pos += run;
  }
  if (v.pos >= n) {
    if (v.loop) {
      v.pos = 0;
    } else {
      v.pos = n;
      v.playing = false;
    }
  }
}

void Mixer::Mix(float* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
      if (v.playing && v.clip && v.clip->frames() > 0) MixVoice(v, out, frames);
  }
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::Advance(std::size_t frames) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!v.playing || !v.clip || v.clip->frames() == 0) continue;
    const std::size_t n = v.clip->frames();
    if (v.loop) {
      v.pos = (v.pos + frames) % n;
    } else if (v.pos + frames >= n) {
      v.pos = n;
      v.playing = false;
    } else {
      v.pos += frames;
    }
  }
}

}  // namespace engine
