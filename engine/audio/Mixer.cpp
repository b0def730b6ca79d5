/*
 * Keeps a list of voices and adds the playing ones into a stereo float buffer. Mix and Sum go
 * through SumLocked to MixVoice, which splits a buffer at loop points and passes streamed clips to
 * MixStream; Mix then applies the limiter. Advance moves the same positions without making sound.
 * One mutex guards the voices, the scratch buffer and the limiter, so control calls and the audio
 * callback can come from different threads.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>

#include "engine/audio/OggVorbis.h"

namespace engine {

namespace {
// Frames a stream decodes at a time into the mixer's scratch buffer.
constexpr std::size_t kStreamChunk = 1024;
}  // namespace

// A streamed clip's decoder, for the clip data it was opened on.
struct Mixer::Stream {
  const AudioClipData* data = nullptr;
  std::unique_ptr<VorbisDecoder> decoder;  // null when the data does not decode
};

// Allocated once, here, so that decoding a chunk needs no new buffer while mixing.
Mixer::Mixer() : scratch_(kStreamChunk * AudioFormat::kChannels) {}
Mixer::~Mixer() = default;

Mixer::VoiceId Mixer::Add() {
  std::lock_guard lock(mutex_);
  const VoiceId id = next_++;
  // Callers use 0 for having no voice, so a counter that wraps skips it.
  if (next_ == 0) next_ = 1;
  voices_.emplace_back().id = id;
  return id;
}

// Whoever mixes waits for this mutex, so the work under it is kept to unlinking the voice. An
// unknown id does nothing.
void Mixer::Remove(VoiceId id) {
  // Freed outside the lock.
  std::shared_ptr<const AudioClip> clip;
  std::unique_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) return;
    clip = std::move(it->clip);
    stream = std::move(it->stream);
    voices_.erase(it);
  }
}

std::size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

std::size_t Mixer::streamCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(
      voices_.begin(), voices_.end(), [](const Voice& v) { return v.stream != nullptr; }));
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
  // The old clip and its decoder are freed outside the lock.
  std::unique_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) {
      // The swap leaves the old clip in the parameter, which lives until after the lock is
      // released. Taking the stream away makes MixStream open a decoder for the new clip.
      v->clip.swap(clip);
      stream = std::move(v->stream);
      v->playing = false;
      v->pos = 0;
    }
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
    // A voice without a clip, or with an empty one, does not start.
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
    // Rounded to the nearest frame and held within the clip: 1.5 seconds is frame 72000, and a
    // time past the end gives the end. Whether the voice plays is left as it was.
    v->pos = std::min(frames, static_cast<std::size_t>(f + 0.5));
  }
}

Mixer::VoiceState Mixer::State(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  if (!v) return {};
  return {v->playing, static_cast<double>(v->pos) / AudioFormat::kSampleRate};
}

void Mixer::MixStream(Voice& v, const AudioClipData& data, float* out, std::size_t frames,
                      float gain) {
  if (!v.stream || v.stream->data != &data) {
    // Opened where the sound is first needed; a clip that does not decode was
    // named when it was read, and stays silent.
    std::string ignored;
    v.stream = std::make_unique<Stream>();
    v.stream->data = &data;
    v.stream->decoder = VorbisDecoder::Open(data.compressed, ignored, data.decoderBytes);
  }
  VorbisDecoder* d = v.stream->decoder.get();
  // The voice's own position decides where to read, so Play, SetTime, Advance and loop wraps need
  // not touch the decoder.
  if (!d || !d->Seek(v.pos)) return;
  std::size_t done = 0;
  while (done < frames) {
    // No more than scratch_ holds: 2500 frames are read as 1024, 1024 and 452.
    const std::size_t want = std::min(kStreamChunk, frames - done);
    const std::size_t got = d->ReadStereo(scratch_.data(), want);
    float* o = out + 2 * done;
    for (std::size_t i = 0; i < 2 * got; ++i) o[i] += static_cast<float>(scratch_[i]) * gain;
    done += got;
    if (got < want) break;  // the stream ended early: the rest is silence
  }
}

void Mixer::MixVoice(Voice& v, float* out, std::size_t frames) {
  const std::size_t n = v.clip->frames();
  // Taken once per call, so sound installed meanwhile starts with the next buffer.
  const AudioClipData* data = v.clip->data();
  const float gain = v.volume / 32768.0f;
  std::size_t done = 0;
  while (done < frames) {
    if (v.pos >= n) {
      if (!v.loop) break;
      v.pos = 0;
    }
    // Up to the end of the buffer or of the clip, whichever is nearer. A looping clip of 1000
    // frames at 900 fills 512 frames with runs of 100 and 412, and ends at 412.
    const std::size_t run = std::min(frames - done, n - v.pos);
    // Without data or volume nothing is added, but the position below still moves on.
    if (out && data && gain > 0) {
      float* o = out + 2 * done;
      if (v.clip->streamed()) {
        MixStream(v, *data, o, run, gain);
      } else {
        const std::int16_t* s = data->samples.data() + 2 * v.pos;
        for (std::size_t i = 0; i < 2 * run; ++i) o[i] += static_cast<float>(s[i]) * gain;
      }
    }
    done += run;
    v.pos += run;
  }
  // A clip that ends exactly with the buffer is stopped or wrapped now, so State does not report
  // it as playing at its end until the next call.
  if (v.pos >= n) {
    if (v.loop) {
      v.pos = 0;
    } else {
      v.pos = n;
      v.playing = false;
    }
  }
}

// The caller holds mutex_, which cannot be locked twice by one thread.
void Mixer::SumLocked(float* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  // An empty looping clip would trap MixVoice, as each of its runs would be 0 frames long.
  for (Voice& v : voices_)
    if (v.playing && v.clip && v.clip->frames() > 0) MixVoice(v, out, frames);
}

void Mixer::Sum(float* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  SumLocked(out, frames);
}

void Mixer::Mix(float* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  SumLocked(out, frames);
  limiter_.Process(out, frames);
}

void Mixer::Advance(std::size_t frames) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!v.playing || !v.clip || v.clip->frames() == 0) continue;
    const std::size_t n = v.clip->frames();
    if (v.loop) {
      // Gives the same position as mixing: (900 + 512) % 1000 is 412.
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
