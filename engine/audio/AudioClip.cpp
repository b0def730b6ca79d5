#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <numeric>

#include "engine/platform/BoundedRead.h"

namespace engine {

namespace {

struct WavDeleter {
  void operator()(Uint8* p) const { SDL_FreeWAV(p); }
};
struct StreamDeleter {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// Runs bytes through an SDL audio stream into float stereo at outRate.
bool Convert(SDL_AudioFormat format, int channels, int rate, const void* data, std::size_t bytes,
             int outRate, std::vector<float>& out, std::string& error) {
  std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(SDL_NewAudioStream(
      format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS, AudioFormat::kChannels, outRate));
  if (!stream) {
    error = "cannot convert its sound format (" + std::to_string(channels) + " channels, " +
            std::to_string(rate) + " Hz): " + SDL_GetError();
    return false;
  }
  if (SDL_AudioStreamPut(stream.get(), data, static_cast<int>(bytes)) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0) {
    error = std::string("cannot convert its samples: ") + SDL_GetError();
    return false;
  }
  out.clear();
  for (int available; (available = SDL_AudioStreamAvailable(stream.get())) > 0;) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(available) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream.get(), out.data() + at, available);
    if (got < 0) {
      error = std::string("cannot convert its samples: ") + SDL_GetError();
      return false;
    }
    out.resize(at + static_cast<std::size_t>(got) / sizeof(float));
    if (got == 0) break;
  }
  return true;
}

// Resamples float stereo to the mixer's rate. The clip is treated as one period
// of a loop: it is padded on both sides with its own other end, so a looping
// clip stays seamless (the resampler's filter sees the wrapped signal rather
// than silence) and the flushed stream's short tail falls into the padding.
bool Resample(const std::vector<float>& in, int rate, std::vector<float>& out, std::string& error) {
  const std::size_t n = in.size() / 2;
  const auto outRate = static_cast<std::size_t>(AudioFormat::kSampleRate);
  const auto r = static_cast<std::size_t>(rate);
  // Padding in whole steps that map to whole output frames.
  const std::size_t step = r / std::gcd(r, outRate);
  const std::size_t pad = ((4096 + step - 1) / step) * step;
  std::vector<float> padded;
  padded.reserve((n + 2 * pad) * 2);
  auto frameAt = [&](std::size_t i) {
    padded.push_back(in[2 * (i % n)]);
    padded.push_back(in[2 * (i % n) + 1]);
  };
  for (std::size_t i = 0; i < pad; ++i) frameAt(n - pad % n + i);
  for (std::size_t i = 0; i < n; ++i) frameAt(i);
  for (std::size_t i = 0; i < pad; ++i) frameAt(i);
  std::vector<float> converted;
  if (!Convert(AUDIO_F32SYS, 2, rate, padded.data(), padded.size() * sizeof(float),
               AudioFormat::kSampleRate, converted, error))
    return false;
  const std::size_t skip = pad * outRate / r;
  const std::size_t frames = (n * outRate + r / 2) / r;
  out.assign(frames * 2, 0.0f);
  for (std::size_t i = 0; i < frames * 2 && (skip * 2 + i) < converted.size(); ++i)
    out[i] = converted[skip * 2 + i];
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleavedStereo) {
  auto clip = std::make_shared<AudioClip>();
  interleavedStereo.resize(interleavedStereo.size() / AudioFormat::kChannels *
                           AudioFormat::kChannels);
  clip->samples_ = std::move(interleavedStereo);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& file,
                                                   std::string& error) {
  const std::string name = file.string();
  std::string bytes;
  if (ReadRegularFile(file, file_kinds::kSound, bytes, error) != ReadOutcome::Read) return nullptr;
  if (bytes.empty()) {
    error = name + ": not a readable WAV file: it is empty";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = name + ": cannot read the sound file: " + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec wavFormat{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  // freesrc = 1: SDL closes rw whatever happens.
  if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &raw, &length)) {
    error = name + ": not a readable WAV file: " + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Uint8, WavDeleter> wav(raw);
  bytes.clear();
  bytes.shrink_to_fit();

  // Format and channels first, at the file's own rate (exact), then the rate.
  std::vector<float> samples;
  std::string why;
  if (!Convert(wavFormat.format, wavFormat.channels, wavFormat.freq, wav.get(), length,
               wavFormat.freq, samples, why)) {
    error = name + ": " + why;
    return nullptr;
  }
  wav.reset();
  if (wavFormat.freq != AudioFormat::kSampleRate && !samples.empty()) {
    std::vector<float> resampled;
    if (!Resample(samples, wavFormat.freq, resampled, why)) {
      error = name + ": " + why;
      return nullptr;
    }
    samples.swap(resampled);
  }
  return FromSamples(std::move(samples));
}

}  // namespace engine
