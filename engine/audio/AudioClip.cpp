/*
 * Turns Ogg Vorbis files and raw samples into clips the mixer can play, in two stages.
 * LoadFromFile takes the rate and length from the two ends of a file and settles whether the clip
 * streams. Read later loads the whole file, checks it against those values, and either keeps the
 * bytes or runs Decode, which goes through Resample and Convert when the rate differs from the
 * mixer's. Read leaves the clip itself unchanged; Install then publishes the result to the threads
 * that call data().
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/audio/OggVorbis.h"
#include "engine/platform/BoundedRead.h"

namespace engine {

namespace {

struct StreamDeleter {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// Runs float stereo through an SDL audio stream from `rate` to the mixer's rate.
bool Convert(int rate, const std::vector<float>& in, std::vector<float>& out, std::string& error) {
  std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
      SDL_NewAudioStream(AUDIO_F32SYS, AudioFormat::kChannels, rate, AUDIO_F32SYS,
                         AudioFormat::kChannels, AudioFormat::kSampleRate));
  if (!stream) {
    error = "cannot resample it from " + std::to_string(rate) + " Hz: " + SDL_GetError();
    return false;
  }
  // The stream counts in bytes, not frames. The flush makes it give out the input it still holds
  // back for its filter; without it the end of the sound would be missing.
  if (SDL_AudioStreamPut(stream.get(), in.data(), static_cast<int>(in.size() * sizeof(float))) !=
          0 ||
      SDL_AudioStreamFlush(stream.get()) != 0) {
    error = std::string("cannot resample it: ") + SDL_GetError();
    return false;
  }
  out.clear();
  // Room is made for what the stream reports, then cut to what it delivered: 8192 bytes available
  // grow the vector by 2048 floats. Stopping at 0 bytes keeps the loop from spinning without
  // progress.
  for (int available; (available = SDL_AudioStreamAvailable(stream.get())) > 0;) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(available) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream.get(), out.data() + at, available);
    if (got < 0) {
      error = std::string("cannot resample it: ") + SDL_GetError();
      return false;
    }
    out.resize(at + static_cast<std::size_t>(got) / sizeof(float));
    if (got == 0) break;
  }
  return true;
}

// Resamples float stereo to `frames` frames at the mixer's rate. The clip is
// treated as one period of a loop: it is padded on both sides with its own
// other end, so a looping clip stays seamless (the resampler's filter sees the
// wrapped signal rather than silence) and the flushed stream's short tail falls
// into the padding.
bool Resample(const std::vector<float>& in, int rate, std::size_t frames, std::vector<float>& out,
              std::string& error) {
  // Must not be 0, since frameAt divides by it; Decode returns before this for an empty stream.
  const std::size_t n = in.size() / 2;
  const auto outRate = static_cast<std::size_t>(AudioFormat::kSampleRate);
  const auto r = static_cast<std::size_t>(rate);
  // Padding in whole steps that map to whole output frames.
  const std::size_t step = r / std::gcd(r, outRate);
  // The smallest multiple of step that is at least 4096 frames. At 44100 Hz the gcd with 48000 is
  // 300, so step is 147 and pad is 28 * 147 = 4116, which becomes exactly 4480 output frames in
  // skip. A pad that mapped to a fraction of a frame would shift the clip against its loop point.
  const std::size_t pad = ((4096 + step - 1) / step) * step;
  std::vector<float> padded;
  padded.reserve((n + 2 * pad) * 2);
  auto frameAt = [&](std::size_t i) {
    padded.push_back(in[2 * (i % n)]);
    padded.push_back(in[2 * (i % n) + 1]);
  };
  // Ends on the clip's last frame, just before frame 0. With n = 1000 and pad = 4116 it starts at
  // 884 and goes round until 999. Taking pad % n first keeps the unsigned subtraction from going
  // below zero when the clip is shorter than the padding.
  for (std::size_t i = 0; i < pad; ++i) frameAt(n - pad % n + i);
  for (std::size_t i = 0; i < n; ++i) frameAt(i);
  for (std::size_t i = 0; i < pad; ++i) frameAt(i);
  std::vector<float> converted;
  if (!Convert(rate, padded, converted, error)) return false;
  const std::size_t skip = pad * outRate / r;
  out.assign(frames * 2, 0.0f);
  // Bounded by both sizes, so a conversion that comes out short leaves zeros at the end.
  for (std::size_t i = 0; i < frames * 2 && (skip * 2 + i) < converted.size(); ++i)
    out[i] = converted[skip * 2 + i];
  return true;
}

// Clamping comes first, as a louder sample would not fit 16 bits. The scale is symmetric: 1 gives
// 32767, -1 gives -32767 and 0.5 gives 16384.
std::int16_t ToPcm(float v) {
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// A whole stream decoded to `frames` frames of 16-bit stereo at the mixer's rate.
bool Decode(VorbisDecoder& d, std::uint64_t sourceFrames, std::size_t frames,
            std::vector<std::int16_t>& out, std::string& why) {
  // Starts as silence at the full length, so the early returns and short reads below still leave
  // exactly `frames` frames.
  out.assign(frames * AudioFormat::kChannels, 0);
  if (d.rate() == AudioFormat::kSampleRate) {
    // The stream's own length is the clip's: a short read leaves silence.
    d.ReadStereo(out.data(), frames);
    return true;
  }
  const auto c = static_cast<std::size_t>(d.channels());
  std::vector<float> raw(static_cast<std::size_t>(sourceFrames) * c);
  const std::size_t got = d.ReadFloat(raw.data(), static_cast<std::size_t>(sourceFrames));
  std::vector<float> stereo(got * 2);
  for (std::size_t i = 0; i < got; ++i) {
    stereo[2 * i] = raw[i * c];
    // Mono repeats its one channel on the right.
    stereo[2 * i + 1] = raw[i * c + (c > 1 ? 1 : 0)];
  }
  raw = {};
  if (stereo.empty()) return true;
  std::vector<float> resampled;
  if (!Resample(stereo, d.rate(), frames, resampled, why)) return false;
  // Resample returns exactly frames * 2 values, the size `out` already has.
  for (std::size_t i = 0; i < resampled.size(); ++i) out[i] = ToPcm(resampled[i]);
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<std::int16_t> interleavedStereo) {
  auto clip = std::make_shared<AudioClip>();
  // Drops a trailing sample without a partner: 5 values become 4, or 2 frames.
  interleavedStereo.resize(interleavedStereo.size() / AudioFormat::kChannels *
                           AudioFormat::kChannels);
  clip->frames_ = interleavedStereo.size() / AudioFormat::kChannels;
  auto data = std::make_shared<AudioClipData>();
  data->samples = std::move(interleavedStereo);
  clip->Install(std::move(data));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::vector<float>& interleavedStereo) {
  std::vector<std::int16_t> pcm(interleavedStereo.size());
  std::transform(interleavedStereo.begin(), interleavedStereo.end(), pcm.begin(), ToPcm);
  return FromSamples(std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& file,
                                                   std::string& error) {
  std::string head, tail;
  std::uint64_t size = 0;
  if (ReadRegularFileEnds(file, file_kinds::kSound, kOggHeadBytes, kOggTailBytes, head, tail, size,
                          error) != ReadOutcome::Read)
    return nullptr;
  OggVorbisInfo info;
  std::string why;
  if (!ReadOggVorbisInfo(head, tail, info, why)) {
    error = file.string() + ": " + why;
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->file_ = file;
  clip->sourceRate_ = info.rate;
  const auto rate = static_cast<std::uint64_t>(info.rate);
  const auto outRate = static_cast<std::uint64_t>(AudioFormat::kSampleRate);
  // Rounded to the nearest frame by adding half the divisor: 100000 frames at 44100 Hz are
  // 108843.54 at 48 kHz and give 108844. The product is taken in 64 bits because it soon outgrows
  // 32.
  clip->frames_ = static_cast<std::size_t>(info.rate == AudioFormat::kSampleRate
                                               ? info.frames
                                               : (info.frames * outRate + rate / 2) / rate);
  // Exactly 8 seconds, 384000 frames, is still decoded whole; one frame more streams.
  clip->streamed_ = info.rate == AudioFormat::kSampleRate && clip->length() > kStreamAbove;
  return clip;
}

std::shared_ptr<const AudioClipData> AudioClip::Read(std::string& error) const {
  auto data = std::make_shared<AudioClipData>();
  if (ReadRegularFile(file_, file_kinds::kSound, data->compressed, error) != ReadOutcome::Read)
    return nullptr;
  // The reader leaves room to see a file grow; a streamed clip keeps its bytes.
  data->compressed.shrink_to_fit();
  std::string why;
  // `why` has to be filled before this is called.
  auto fail = [&] {
    error = file_.string() + ": " + why;
    return nullptr;
  };
  OggVorbisInfo info;
  if (!ReadOggVorbisInfo(data->compressed, data->compressed, info, why) ||
      !CheckOggPages(data->compressed, why))
    return fail();
  // frames_ counts source frames only when the rates match, so a resampled clip is compared by
  // rate alone.
  if (info.rate != sourceRate_ ||
      (sourceRate_ == AudioFormat::kSampleRate && info.frames != frames_)) {
    why = "it changed since its header was read";
    return fail();
  }
  std::unique_ptr<VorbisDecoder> decoder = VorbisDecoder::Open(data->compressed, why);
  if (!decoder) return fail();
  // Opening the decoder has shown that the data can be decoded and how much memory that takes; the
  // mixer passes this size on when it opens its own.
  if (streamed_) {
    data->decoderBytes = decoder->memoryBytes();
    return data;
  }
  if (!Decode(*decoder, info.frames, frames_, data->samples, why)) return fail();
  // The decoder goes before the bytes it was opened on.
  decoder.reset();
  data->compressed = {};
  return data;
}

void AudioClip::Install(std::shared_ptr<const AudioClipData> data) {
  // Replacing owner_ would free data that another thread may still be using through the plain
  // pointer from data().
  if (!data || owner_) return;
  owner_ = std::move(data);
  // Pairs with the acquire in data(): a thread that sees the pointer also sees the finished
  // contents behind it.
  data_.store(owner_.get(), std::memory_order_release);
}

bool AudioClip::ReadNow(std::string& error) {
  if (data()) return true;
  auto d = Read(error);
  if (!d) return false;
  Install(std::move(d));
  return true;
}

}  // namespace engine
