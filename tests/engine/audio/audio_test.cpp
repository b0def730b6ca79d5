/*
 * These GoogleTest cases exercise audio from an Ogg Vorbis file to the playing position of a
 * source. The early ones encode a known signal, load it as an AudioClip and compare the samples;
 * then Mixer and Limiter are driven by hand, so the exact number of frames mixed is known. Later
 * ones run an AudioSystem inside an engine, where game time or SDL's audio thread moves the
 * voices. A clip passes through two stages: loading reads its header, and ReadNow or Prepare later
 * installs its sound. Many expected values are therefore a count of frames divided by the mixer's
 * 48000 a second, or of game frames divided by 60.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OggVorbis.h"
#include "tests/engine/audio/AudioTestSupport.h"

using audio_test::Constant;
using audio_test::OggBytes;
using audio_test::Pcm;
using engine::AudioClip;
using engine::AudioFormat;
using engine::AudioSource;
using engine::Mixer;
using testing_support::WriteFile;

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- clips from Ogg Vorbis files -----------------------------------------------------

std::vector<std::int16_t> DecodeAll(const std::string& bytes, std::size_t& frames) {
  std::string why;
  // On failure the caller's frame count is left untouched, so callers set it to 0 beforehand and
  // their later length check fails too.
  auto d = engine::VorbisDecoder::Open(bytes, why);
  EXPECT_TRUE(d) << why;
  std::vector<std::int16_t> out;
  if (!d) return out;
  // ReadStereo counts in frames while the buffer counts single samples, hence the factor of two
  // here and in the insert below. A return of 0 ends the loop.
  std::vector<std::int16_t> chunk(4096 * 2);
  for (std::size_t got; (got = d->ReadStereo(chunk.data(), 4096)) > 0;)
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * got));
  frames = out.size() / 2;
  return out;
}

// Each case uses one function both to write the file and to predict the result, so a wrong pitch,
// phase, gain or channel order shows up as a difference in the samples.
TEST(AudioClipFile, LoadsTheHeaderOnlyThenDecodesToSixteenBitStereoAtTheMixerRate) {
  struct Case {
    const char* what;
    int rate, channels, frames;
    std::function<float(double t, int channel)> signal;  // written and expected
    double tolerance;
  };
  const Case cases[] = {
      {"48 kHz stereo", 48000, 2, 24000,
       [](double t, int c) {
         return static_cast<float>((c ? -0.5 : 0.25) * std::sin(2 * kPi * 300 * t));
       },
       0.02},
      {"44.1 kHz mono is resampled onto both channels", 44100, 1, 44100,
       [](double t, int) { return static_cast<float>(0.5 * std::sin(2 * kPi * 500 * t)); }, 0.02},
      {"a 441 Hz tone keeps its pitch and phase", 44100, 2, 22050,
       [](double t, int c) { return static_cast<float>(0.6 * std::sin(2 * kPi * 441 * t + c)); },
       0.02},
      {"22.05 kHz stereo", 22050, 2, 11025,
       [](double t, int) { return static_cast<float>(0.4 * std::sin(2 * kPi * 200 * t)); }, 0.02},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "clip.ogg";
    const std::string bytes = OggBytes(c.rate, c.channels, c.frames, [&](int f, int ch) {
      return c.signal(static_cast<double>(f) / c.rate, ch);
    });
    WriteFile(file, bytes);
    std::string error;
    auto clip = AudioClip::LoadFromFile(file, error);
    ASSERT_TRUE(clip) << error;
    const double seconds = static_cast<double>(c.frames) / c.rate;
    // The length is given in frames at the mixer's rate, not the file's: 11025 frames at 22050 Hz
    // last 0.5 s and must be reported as 24000.
    EXPECT_EQ(clip->frames(),
              static_cast<std::size_t>(std::lround(seconds * AudioFormat::kSampleRate)));
    EXPECT_DOUBLE_EQ(clip->length(), seconds);
    // The data pointer stays null until ReadNow succeeds, while the length is already known from
    // the header.
    EXPECT_FALSE(clip->data()) << "loading reads the header alone";
    EXPECT_FALSE(clip->streamed());
    ASSERT_TRUE(clip->ReadNow(error)) << error;
    const auto& s = clip->data()->samples;
    // The size is checked before any indexing, as the loop below reads interleaved pairs: left at
    // 2 * f and right at 2 * f + 1.
    ASSERT_EQ(s.size(), clip->frames() * 2);
    // Away from the ends, the decoded samples follow the written signal.
    for (std::size_t f = clip->frames() / 4; f < clip->frames() * 3 / 4; f += 997) {
      // The time is worked out at the mixer's rate, so the signal is evaluated at the same instant
      // whatever rate the file was written at.
      const double t = static_cast<double>(f) / AudioFormat::kSampleRate;
      // A mono file has only channel 0, so its right output is compared with the signal of channel
      // 0 as well.
      const int right = c.channels == 2 ? 1 : 0;
      EXPECT_NEAR(s[2 * f] / 32768.0, c.signal(t, 0), c.tolerance) << "frame " << f;
      EXPECT_NEAR(s[2 * f + 1] / 32768.0, c.signal(t, right), c.tolerance) << "frame " << f;
    }
    // Only a file already at the mixer's rate can be compared this way, since for the others the
    // clip's frame count is the one after resampling.
    if (c.rate == AudioFormat::kSampleRate) {
      std::size_t decoded = 0;
      DecodeAll(bytes, decoded);
      EXPECT_EQ(decoded, clip->frames()) << "the header's length is the decoder's";
    }
  }
}

TEST(AudioClipFile, ALoopStaysSeamlessThroughResampling) {
  // 100 whole periods of 441 Hz in one second at 44.1 kHz: a perfect loop.
  testing_support::TempDir dir;
  WriteFile(dir / "loop.ogg", OggBytes(44100, 2, 44100, [](int f, int) {
              return static_cast<float>(0.5 * std::sin(2 * kPi * 441 * f / 44100.0));
            }));
  std::string error;
  auto clip = AudioClip::LoadFromFile(dir / "loop.ogg", error);
  ASSERT_TRUE(clip && clip->ReadNow(error)) << error;
  const auto& s = clip->data()->samples;
  const std::size_t n = clip->frames();
  // This is the steepest slope of a sine of amplitude 0.5: 0.5 * 2 * pi * 441 / 48000, about 0.029
  // per frame. Two neighbouring frames of the tone cannot differ by more.
  const double maxStep = 0.5 * 2 * kPi * 441 / AudioFormat::kSampleRate;  // per frame
  // The last and first left samples are treated as neighbours. The factor of 1.5 allows about
  // 0.043, which leaves room for encoding loss but not for an audible jump.
  EXPECT_LT(std::fabs(s[0] - s[2 * (n - 1)]) / 32768.0, maxStep * 1.5)
      << "wrapping from the last frame to the first";
  // The written sine starts at zero, so a first sample far from zero would mean that resampling
  // had shifted the tone or disturbed its edge.
  EXPECT_NEAR(s[0] / 32768.0, 0.0, 2e-2);
}

TEST(AudioClipFile, LongClipsStreamFromTheirCompressedFile) {
  testing_support::TempDir dir;
  auto tone = [](int f, int) {
    return static_cast<float>(0.3 * std::sin(2 * kPi * 220 * f / 48000.0));
  };
  // Both files last nine seconds and differ only in sample rate, so the rate alone decides between
  // streaming and decoding whole.
  WriteFile(dir / "long.ogg", OggBytes(48000, 2, 9 * 48000, tone, 0.0f));
  WriteFile(dir / "long44.ogg", OggBytes(44100, 2, 9 * 44100, tone, 0.0f));
  std::string error;
  auto streamed = AudioClip::LoadFromFile(dir / "long.ogg", error);
  ASSERT_TRUE(streamed && streamed->ReadNow(error)) << error;
  // A streamed clip still needs ReadNow: what it installs is the file's bytes, unchanged, in place
  // of decoded samples.
  EXPECT_TRUE(streamed->streamed());
  EXPECT_TRUE(streamed->data()->samples.empty()) << "nothing decoded ahead";
  EXPECT_EQ(streamed->data()->compressed, testing_support::ReadFile(dir / "long.ogg"));
  // No ReadNow is needed here, because whether a clip streams is already settled once its header
  // is loaded.
  auto other = AudioClip::LoadFromFile(dir / "long44.ogg", error);
  ASSERT_TRUE(other) << error;
  EXPECT_FALSE(other->streamed()) << "another rate is resampled, so decoded whole";
}

TEST(AudioClipFile, MalformedTruncatedOrMissingFilesNameTheFileAndWhatIsWrong) {
  testing_support::TempDir dir;
  const std::string good = OggBytes(48000, 2, 48000, [](int f, int) {
    return static_cast<float>(0.3 * std::sin(2 * kPi * 330 * f / 48000.0));
  });
  std::string flipped = good;
  // The exclusive or with a nonzero value is sure to change the byte while the file keeps its
  // size, so the header still loads and the damage is met only when the page itself is read.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  // The comment header (the second page, after the 58 bytes of the first)
  // claims two billion comments, its checksum made right: the decoder would
  // fail to allocate the list and then read through it.
  std::string comments = good;
  {
    // An Ogg page header is 27 bytes followed by its segment table, whose length is in byte 26.
    // Adding both to the page's start at 58 gives the first byte of the comment packet.
    const std::size_t body = 58 + 27 + static_cast<unsigned char>(comments[58 + 26]);
    // The packet opens with a type byte and the six letters "vorbis", so the vendor string's
    // length begins at offset 7, low byte first. Two of its four bytes are enough for a short
    // vendor string.
    const std::size_t vendor =
        static_cast<unsigned char>(comments[body + 7]) |
        static_cast<std::size_t>(static_cast<unsigned char>(comments[body + 8])) << 8;
    // The comment count follows the 7 opening bytes, the 4 length bytes and the vendor string.
    // Written low byte first, ff ff ff 7f makes 0x7fffffff, or 2147483647.
    for (int i = 0; i < 4; ++i)
      comments[body + 11 + vendor + static_cast<std::size_t>(i)] = i == 3 ? '\x7f' : '\xff';
    // Without this the page would be rejected for its checksum, and the check on the comment
    // header would not be reached.
    audio_test::FixOggChecksums(comments);
  }
  struct Case {
    const char* what;
    std::string bytes;
    bool headerLoads;  // the damage shows only when the whole file is read
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", false, "not an Ogg Vorbis file"},
      {"text", "this is not a sound", false, "not an Ogg Vorbis file"},
      {"a WAV file", "RIFF\x24\0\0\0WAVEfmt " + std::string(40, '\0'), false,
       "not an Ogg Vorbis file"},
      {"first page cut short", good.substr(0, 20), false, "its first page is damaged or cut short"},
      {"cut in half", good.substr(0, good.size() / 2), false, "a truncated or damaged file"},
      {"its last byte missing", good.substr(0, good.size() - 1), false,
       "a truncated or damaged file"},
      {"a byte changed in the middle", flipped, true, "is damaged"},
      {"a comment header past belief", comments, true, "its comment header is invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "bad.ogg";
    WriteFile(file, c.bytes);
    std::string error;
    auto clip = AudioClip::LoadFromFile(file, error);
    // Either the load or the later read must fail, and in both cases the same string receives the
    // message that is checked below.
    if (c.headerLoads) {
      ASSERT_TRUE(clip) << error;
      // A failed read leaves the clip without data, so a damaged file never offers partly decoded
      // samples.
      EXPECT_FALSE(clip->ReadNow(error));
      EXPECT_FALSE(clip->data());
    } else {
      EXPECT_FALSE(clip);
    }
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the file's path.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(AudioClip::LoadFromFile(dir / "absent.ogg", error));
  EXPECT_NE(error.find("absent.ogg: cannot open"), std::string::npos) << error;
  // A folder may carry the extension of a sound, and it must get its own message instead of a
  // decoding error.
  std::filesystem::create_directory(dir / "folder.ogg");
  EXPECT_FALSE(AudioClip::LoadFromFile(dir / "folder.ogg", error));
  EXPECT_NE(error.find("folder.ogg: is a folder"), std::string::npos) << error;

  // The same failure must also come through the resource loader, which is given a name with a
  // backslash and no extension and still reports the real file name.
  testing_support::HeadlessEngine h;
  h.AddContent("Sounds/Broken.ogg", "OggS");
  EXPECT_FALSE(h.engine->resources().Load<AudioClip>("Sounds\\Broken", &error));
  EXPECT_NE(error.find("Broken.ogg: not an Ogg Vorbis file"), std::string::npos) << error;
}

// --- the mixing function ------------------------------------------------------------

TEST(AudioMixer, TheSumIsThePlayingVoicesScaledByVolume) {
  Mixer m;
  const Mixer::VoiceId a = m.Add(), b = m.Add(), silent = m.Add();
  m.SetClip(a, Constant(1, 0.1f, 0.2f));
  m.SetClip(b, Constant(1, 0.3f, -0.1f));
  m.SetClip(silent, Constant(1, 0.7f, 0.7f));  // never played
  m.SetVolume(b, 0.5f);
  m.Play(a);
  m.Play(b);
  // The buffer starts out filled with 9 to show that Sum overwrites its output; if it added to
  // what was there, every value would be off by 9.
  std::vector<float> out(480 * 2, 9.0f);
  m.Sum(out.data(), 480);
  for (std::size_t f = 0; f < 480; ++f) {
    // The constants pass through Pcm because clips hold 16-bit samples: 0.1 is stored as 3277 /
    // 32768, about 0.100006. The volume is applied to that rounded value.
    ASSERT_FLOAT_EQ(out[2 * f], Pcm(0.1f) + 0.5f * Pcm(0.3f)) << f;
    ASSERT_FLOAT_EQ(out[2 * f + 1], Pcm(0.2f) - 0.5f * Pcm(0.1f)) << f;
  }
  // 480 frames at 48000 a second move the position by 0.01 s.
  EXPECT_DOUBLE_EQ(m.State(a).time, 0.01);

  m.Stop(a);
  m.Stop(b);
  m.Sum(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f) << "no voice playing: silence";
}

TEST(AudioMixer, LoopingWrapsWithinABufferAndAOneShotStopsAtItsEnd) {
  // Six interleaved samples make three stereo frames, short enough for a single buffer to run past
  // the end more than once.
  auto ramp = AudioClip::FromSamples(std::vector<float>{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f});
  Mixer m;
  const Mixer::VoiceId loop = m.Add(), once = m.Add();
  m.SetClip(loop, ramp);
  m.SetLoop(loop, true);
  m.Play(loop);
  std::vector<float> out(7 * 2);
  // Seven frames from a clip of three play it twice and then one frame more, which leaves the
  // position at frame 1.
  m.Sum(out.data(), 7);
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
  for (int f = 0; f < 7; ++f) EXPECT_FLOAT_EQ(out[2 * f], Pcm(expected[f])) << f;
  EXPECT_TRUE(m.State(loop).playing);
  EXPECT_DOUBLE_EQ(m.State(loop).time, 1.0 / AudioFormat::kSampleRate);

  // The looping voice is stopped first, so that the next sum holds the one-shot alone.
  m.Stop(loop);
  m.SetClip(once, ramp);
  m.Play(once);
  // Five frames are asked of a clip of three, so the last two must be silence, not a repeat or
  // stale values from the earlier sum.
  m.Sum(out.data(), 5);
  const float oneShot[] = {0.1f, 0.2f, 0.3f, 0, 0};
  for (int f = 0; f < 5; ++f) EXPECT_FLOAT_EQ(out[2 * f], Pcm(oneShot[f])) << f;
  EXPECT_FALSE(m.State(once).playing);
  EXPECT_DOUBLE_EQ(m.State(once).time, 3.0 / AudioFormat::kSampleRate) << "it stops at its end";

  const Mixer::VoiceId none = m.Add();
  m.Play(none);
  EXPECT_FALSE(m.State(none).playing) << "a voice without a clip does not play";
}

TEST(AudioMixer, AClipIsSilentUntilItsSoundIsInstalledAndKeepsItsPlace) {
  testing_support::TempDir dir;
  WriteFile(dir / "tone.ogg", OggBytes(48000, 2, 48000, [](int f, int) {
              return static_cast<float>(0.4 * std::sin(2 * kPi * 440 * f / 48000.0));
            }));
  std::string error;
  auto clip = AudioClip::LoadFromFile(dir / "tone.ogg", error);
  ASSERT_TRUE(clip) << error;
  Mixer m;
  const Mixer::VoiceId v = m.Add();
  // The voice receives the clip while only its header is loaded. Later the sound is installed in
  // that same clip object, and the voice finds it without another SetClip or Play.
  m.SetClip(v, clip);
  m.Play(v);
  std::vector<float> out(4800 * 2);
  m.Sum(out.data(), 4800);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0; }));
  EXPECT_DOUBLE_EQ(m.State(v).time, 0.1) << "the position moves on all the same";
  ASSERT_TRUE(clip->ReadNow(error)) << error;
  // The first audible frame is 4800 and not 0, since the silent 0.1 s counted as played. Sound
  // that arrives late thus stays in step with the game.
  m.Sum(out.data(), 480);
  for (std::size_t f = 0; f < 480; f += 37)
    EXPECT_FLOAT_EQ(out[2 * f], clip->data()->samples[2 * (4800 + f)] / 32768.0f) << f;
}

TEST(AudioMixer, AStreamedClipSoundsAsItsDecodedSelfThroughSeeksAndLoops) {
  testing_support::TempDir dir;
  // Nine seconds: long enough to stream.
  const std::string bytes = OggBytes(
      48000, 2, 9 * 48000,
      [](int f, int c) {
        // The pitch climbs steadily from 220 Hz to 580 Hz over the nine seconds, and the right
        // channel is one radian ahead. Sound taken from a wrong position or channel therefore does
        // not match by chance.
        const double t = f / 48000.0;
        return static_cast<float>(0.3 * std::sin(2 * kPi * (220 + 20 * t) * t + c));
      },
      0.0f);
  WriteFile(dir / "music.ogg", bytes);
  std::size_t n = 0;
  // The whole file is decoded once from start to end as the reference that the streamed voice is
  // compared with.
  const std::vector<std::int16_t> whole = DecodeAll(bytes, n);
  std::string error;
  auto clip = AudioClip::LoadFromFile(dir / "music.ogg", error);
  ASSERT_TRUE(clip && clip->ReadNow(error)) << error;
  ASSERT_TRUE(clip->streamed());
  // The helper below wraps its index at n, so the decoder's count and the clip's must agree for
  // the loop point to be right.
  ASSERT_EQ(n, clip->frames());

  Mixer m;
  const Mixer::VoiceId v = m.Add();
  m.SetClip(v, clip);
  m.SetLoop(v, true);
  m.Play(v);
  // Each call mixes on from the voice's present position; start only tells which frame is expected
  // there, so it must match the last seek. A failed ASSERT leaves the lambda alone, and the test
  // itself goes on.
  auto expectFrom = [&](std::size_t start, std::size_t frames) {
    std::vector<float> out(frames * 2);
    m.Sum(out.data(), frames);
    for (std::size_t f = 0; f < frames; ++f) {
      const std::size_t at = (start + f) % n;
      // The comparison is exact: after a seek the stream must give the very samples of the
      // straight decode, not merely similar ones.
      ASSERT_EQ(out[2 * f], whole[2 * at] / 32768.0f) << "frame " << at;
      ASSERT_EQ(out[2 * f + 1], whole[2 * at + 1] / 32768.0f) << "frame " << at;
    }
  };
  expectFrom(0, 4800);
  EXPECT_EQ(m.streamCount(), 1u);
  m.SetTime(v, 5.0);
  expectFrom(5 * 48000, 480);
  // 8.99 s lies 480 frames before the end at 432000, so roughly the last 4320 of the 4800 frames
  // come from the start of the clip.
  m.SetTime(v, 8.99);
  expectFrom(static_cast<std::size_t>(8.99 * 48000), 4800);  // across the loop's end
  // The replacement is held in memory as samples, so no voice needs a decoder any longer.
  m.SetClip(v, Constant(1, 0, 0));
  EXPECT_EQ(m.streamCount(), 0u) << "a new clip lets the decoder go";
}

// --- the limiter ---------------------------------------------------------------------

TEST(AudioLimiter, QuietSoundPassesWithTheHeadroomGainAlone) {
  engine::Limiter l;
  std::vector<float> in(2000 * 2), out;
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = static_cast<float>(0.9 * std::sin(0.01 * static_cast<double>(i)));
  out = in;
  // The sound goes through in two calls of 1000 frames, the second starting 2000 floats in. The
  // limiter must carry its delayed frames from one call to the next, or a gap would show at frame
  // 1000.
  l.Process(out.data(), 1000);
  l.Process(out.data() + 2000, 1000);
  // The limiter's output lags its input by kDelay frames, so output frame f is compared with input
  // frame f - kDelay, and the first kDelay frames are skipped as they have no counterpart.
  for (std::size_t f = engine::Limiter::kDelay; f < 2000; ++f)
    ASSERT_FLOAT_EQ(out[2 * f], in[2 * (f - engine::Limiter::kDelay)] * engine::Limiter::kHeadroom)
        << f;
  // The reported gain covers limiting only. It stays at 1 here even though the output was scaled
  // by kHeadroom.
  EXPECT_FLOAT_EQ(l.gain(), 1.0f);
}

TEST(AudioLimiter, LoudSoundStaysUnderTheCeilingWithASmoothGainThatRecovers) {
  struct Case {
    const char* what;
    std::function<float(std::size_t frame)> signal;  // both channels
  };
  // The signals cover different ways of getting loud: sudden steps every 40 frames, a steady
  // overload, one lone peak that gives no warning, and a slow rise.
  const Case cases[] = {
      {"a full-scale square", [](std::size_t f) { return (f / 40) % 2 ? 1.0f : -1.0f; }},
      {"two full-scale voices summed",
       [](std::size_t f) {
         return static_cast<float>(2.0 * std::sin(0.05 * static_cast<double>(f)));
       }},
      {"an impulse of 4 after silence", [](std::size_t f) { return f == 3000 ? 4.0f : 0.0f; }},
      {"a swell from 0.1 to 3",
       [](std::size_t f) {
         return static_cast<float>((0.1 + 2.9 * static_cast<double>(f) / 24000.0) *
                                   std::sin(0.03 * static_cast<double>(f)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Limiter l;
    float peak = 0, lastGain = 1, largestStep = 0;
    // The signal runs for 24000 frames and is followed by 48000 quiet ones, which give the gain
    // time to recover before its last value is checked.
    for (std::size_t f = 0; f < 24000 + 48000; ++f) {
      const float v = f < 24000 ? c.signal(f) : 0.1f;  // then half a second of quiet
      // The right channel is the left one negated, so a limiter that looked at positive values or
      // at one channel alone would let a peak through.
      float frame[2] = {v, -v};
      // Processing a single frame per call makes the gain visible after every frame, which the
      // check for sudden steps needs.
      l.Process(frame, 1);
      peak = std::max({peak, std::fabs(frame[0]), std::fabs(frame[1])});
      largestStep = std::max(largestStep, std::fabs(l.gain() - lastGain));
      lastGain = l.gain();
    }
    EXPECT_LE(peak, engine::Limiter::kCeiling * 1.000001f) << "never above the ceiling";
    EXPECT_LT(peak, 1.0f) << "never at full scale";
    // The gain may move by at most 1 / kWindow per frame, so a full swing from 1 to 0 would take
    // at least kWindow frames. The small addition covers float rounding.
    EXPECT_LE(largestStep, 1.0f / engine::Limiter::kWindow + 1e-6f) << "no gain step";
    EXPECT_GT(lastGain, 0.99f) << "the gain comes back once the sound is quiet";
  }
}

TEST(AudioMixer, TheMixIsTheSumThroughTheLimiter) {
  Mixer m;
  const Mixer::VoiceId a = m.Add(), b = m.Add();
  m.SetClip(a, Constant(1, 0.8f, -0.8f));
  m.SetClip(b, Constant(1, 0.8f, -0.8f));
  m.Play(a);
  m.Play(b);
  std::vector<float> out(4800 * 2);
  m.Mix(out.data(), 4800);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  // The lower bound matters as much as the upper one, since a mix that was muted would also stay
  // under the ceiling.
  EXPECT_GT(peak, 0.85f) << "limited, not silenced";
  EXPECT_LE(peak, engine::Limiter::kCeiling * 1.000001f) << "1.6 in, at most the ceiling out";
}

// --- sources on the null device -----------------------------------------------------

struct NullDevice : ::testing::Test {
  testing_support::HeadlessEngine h;  // frames of 1/60 s: 800 audio frames each
  // A borrowed pointer: the engine takes ownership of the system in the constructor, and the
  // pointer is valid for as long as h lives.
  engine::AudioSystem* audio = nullptr;
  NullDevice() {
    auto sys = std::make_unique<engine::AudioSystem>(*h.engine);
    audio = sys.get();
    h.engine->AddSystem(std::move(sys));
    h.world().CreateScene("Test");
  }
  // Makes an object with a source whose clip is constant and built in memory, so its sound is
  // there at once and no file has to be read. The engine's world owns the object.
  AudioSource* Source(double seconds, bool loop, engine::GameObject* parent = nullptr) {
    auto* s = h.world().CreateObject("speaker", parent)->AddComponent<AudioSource>();
    s->SetClip(Constant(seconds, 0.1f, 0.1f));
    s->loop = loop;
    return s;
  }
};

TEST_F(NullDevice, PlayPositionFollowsGameTime) {
  EXPECT_FALSE(audio->deviceOpen());
  AudioSource* s = Source(1, false);
  s->Play();
  // 30 frames of 1/60 s make 0.5 s of game time.
  h.Frames(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.5);
  h.engine->time().timeScale = 0;
  h.Frames(10);
  EXPECT_DOUBLE_EQ(s->time(), 0.5) << "a time scale of 0 holds the position";
  h.engine->time().timeScale = 1;
  // Seeking takes effect at once, before any frame has run, and playing goes on from there: six
  // more frames add 0.1 s to reach 0.35.
  s->SetTime(0.25);
  EXPECT_DOUBLE_EQ(s->time(), 0.25);
  h.Frames(6);
  EXPECT_DOUBLE_EQ(s->time(), 0.35);
}

TEST_F(NullDevice, ALoopWrapsAndAOneShotStopsAtItsEnd) {
  AudioSource* looping = Source(1, true);
  AudioSource* once = Source(1, false);
  looping->Play();
  once->Play();
  // This runs a quarter of a second past the end of both one-second clips, so the loop stands at
  // 0.25 while the one-shot has stopped.
  h.Frames(75);  // 1.25 s
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_DOUBLE_EQ(looping->time(), 0.25);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_DOUBLE_EQ(once->time(), once->clipLength()) << "a finished one-shot rests at its end";

  once->Play();
  EXPECT_TRUE(once->isPlaying());
  EXPECT_DOUBLE_EQ(once->time(), 0.0) << "Play starts from the beginning";
  h.Frames(3);
  // Stop rewinds to 0, unlike reaching the end, which leaves the position at the clip's length.
  once->Stop();
  EXPECT_FALSE(once->isPlaying());
  EXPECT_DOUBLE_EQ(once->time(), 0.0);
}

TEST_F(NullDevice, LoopSetAfterPlayTakesEffect) {
  AudioSource* s = Source(1, false);
  s->Play();
  // The field has no setter to tell the mixer of the change, so the system must pick it up while
  // the source plays. Otherwise the clip would end after 60 of the 75 frames.
  s->loop = true;  // a plain field, set after Play
  h.Frames(75);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.25);
}

TEST_F(NullDevice, ASourceOnAnInactiveObjectIsSilent) {
  engine::GameObject* parent = h.world().CreateObject("parent");
  AudioSource* s = Source(1, true, parent);
  s->Play();
  h.Frames(6);
  // Only the parent is switched off, so the source has to react to its object being inactive
  // through the hierarchy.
  parent->SetActive(false);
  EXPECT_FALSE(s->isPlaying()) << "deactivation stops the source";
  EXPECT_DOUBLE_EQ(s->time(), 0.0);
  s->Play();
  h.Frames(6);
  EXPECT_FALSE(s->isPlaying()) << "Play on an inactive object does nothing";
  EXPECT_DOUBLE_EQ(s->time(), 0.0);

  // The flag is looked at on each activation, not just the first: with false the source stays
  // stopped, and after the next off and on with true it plays.
  s->playOnAwake = false;
  parent->SetActive(true);
  EXPECT_FALSE(s->isPlaying());
  parent->SetActive(false);
  s->playOnAwake = true;
  parent->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "activation plays on awake from the start";
  h.Frames(6);
  EXPECT_DOUBLE_EQ(s->time(), 0.1);
}

TEST_F(NullDevice, SceneSourcesLoadTheirClipAndPlayOnAwake) {
  h.AddContent("Sounds/Tone.ogg", OggBytes(48000, 2, 24000, [](int, int) { return 0.2f; }));
  // The raw string passes both backslashes on to the JSON, where they stand for a single one; the
  // clip's name must resolve in that form too.
  ASSERT_TRUE(h.LoadScene("Music", R"({"objects": [{"name": "Player", "components": [
      {"type": "AudioSource", "clip": "Sounds\\Tone", "loop": true, "volume": 0.5}]}]})"));
  auto* s = h.world().Find("Player")->GetComponent<AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->clipLength(), 0.5);
  EXPECT_TRUE(s->isPlaying());
  // 45 frames are 0.75 s, and the looping clip lasts 0.5 s, so it wraps once and stands at 0.25.
  h.Frames(45);
  EXPECT_DOUBLE_EQ(s->time(), 0.25);
}

TEST_F(NullDevice, ATemplateIsSilentAndItsCopyPlaysOnAwake) {
  h.AddContent("Sounds/Tone.ogg", OggBytes(48000, 2, 4800, [](int, int) { return 0.2f; }));
  h.AddContent("Prefabs/Jingle.json", R"({"name": "Jingle", "components": [
      {"type": "AudioSource", "clip": "Sounds/Tone"}]})");
  std::string error;
  auto t = h.engine->resources().Load<engine::Template>("Prefabs/Jingle", &error);
  ASSERT_TRUE(t) << error;
  auto* original = t->root()->GetComponent<AudioSource>();
  // Play is called on the template's own source on purpose, to show that even an explicit start
  // has no effect there.
  original->Play();
  EXPECT_FALSE(original->isPlaying()) << "a template is outside the world";
  auto* copy = h.world().Instantiate(*t->root())->GetComponent<AudioSource>();
  EXPECT_TRUE(copy->isPlaying());
  // The single voice belongs to the copy; the template's source must not hold one in the mixer.
  EXPECT_EQ(audio->mixer().voiceCount(), 1u);
}

TEST_F(NullDevice, ANewClipStopsTheSourceAndDestroyingItFreesItsVoice) {
  AudioSource* s = Source(1, true);
  s->Play();
  h.Frames(3);
  // A new clip stops the source without starting the new sound, so Play has to be called again,
  // and the position then counts from 0: three frames give 0.05 s.
  s->SetClip(Constant(2, 0, 0));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->clipLength(), 2.0);
  s->Play();
  h.Frames(3);
  EXPECT_DOUBLE_EQ(s->time(), 0.05);

  const std::size_t voices = audio->mixer().voiceCount();
  h.world().Destroy(s->gameObject());
  // One frame runs after Destroy before the voices are counted, by which time the source's voice
  // must have been given back.
  h.Frames(1);
  EXPECT_EQ(audio->mixer().voiceCount(), voices - 1);
}

// --- the sound, read in the background -----------------------------------------------

struct Preparing {
  // Members are destroyed in reverse order, so this folder, being declared first, outlasts the
  // engine that may be writing its mix there.
  testing_support::TempDir out;
  std::unique_ptr<testing_support::HeadlessEngine> h;
  engine::AudioSystem* audio = nullptr;
  Preparing(bool writeMix, std::map<std::string, std::string> settings = {}) {
    engine::EngineConfig config;
    // The output file gives a headless engine a reason to read sound at all; without it readsSound
    // is false and Prepare leaves clips empty.
    if (writeMix) config.audioOut = out / "mix.wav";
    config.settings = std::move(settings);
    h = std::make_unique<testing_support::HeadlessEngine>(config);
    auto sys = std::make_unique<engine::AudioSystem>(*h->engine);
    audio = sys.get();
    h->engine->AddSystem(std::move(sys));
  }
  // Writes the bytes as content and loads them by name. The returned clip has its header only; its
  // sound arrives after Prepare and enough frames.
  std::shared_ptr<AudioClip> Clip(const std::string& name, const std::string& bytes) {
    h->AddContent("Sounds/" + name + ".ogg", bytes);
    std::string error;
    auto clip = h->engine->resources().Load<AudioClip>("Sounds/" + name, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
  }
};

TEST(AudioPrepare, OnTheFrameClockTheSoundArrivesAtAFixedFrame) {
  const std::string tone = OggBytes(48000, 2, 4800, [](int f, int) {
    return static_cast<float>(0.3 * std::sin(2 * kPi * 440 * f / 48000.0));
  });
  struct Case {
    // Both ways of reading must deliver in the same frame, so that a recorded mix does not depend
    // on how fast a thread happens to run.
    const char* what;
    std::map<std::string, std::string> settings;
  } cases[] = {{"on the reader thread", {}}, {"inline", {{"workers", "inline"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preparing p(true, c.settings);
    ASSERT_TRUE(p.audio->readsSound());
    auto clip = p.Clip("Tone", tone);
    ASSERT_TRUE(clip);
    p.audio->Prepare(clip);
    p.audio->Prepare(clip);  // asked twice, read once
    // Asked for at 0 s, due 0.1 s later: frame 6 at 60 frames a second.
    p.h->Frames(6);
    EXPECT_FALSE(clip->data()) << "not before its frame, however quick the reader";
    // Counting from 0, the first six frames are 0 to 5. This seventh one is frame 6, at 6 / 60 =
    // 0.1 s, when the sound is due.
    p.h->Frames(1);
    ASSERT_TRUE(clip->data()) << "in its frame, however slow the reader";
    EXPECT_EQ(clip->data()->samples.size(), 4800u * 2);
  }
}

TEST(AudioPrepare, WithoutWorkersManySoundsAskedInOneFrameAllArriveInTheirFrame) {
  // More than a frame's few milliseconds of reading: those left are read when due.
  const std::string tone = OggBytes(48000, 2, 48000, [](int f, int) {
    return static_cast<float>(0.3 * std::sin(2 * kPi * 440 * f / 48000.0));
  });
  Preparing p(true, {{"workers", "inline"}});
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (int i = 0; i < 40; ++i) {
    // Each clip gets a name of its own, so these are 40 separate files to read and not one clip
    // shared from the resource cache.
    clips.push_back(p.Clip("Tone" + std::to_string(i), tone));
    ASSERT_TRUE(clips.back());
    p.audio->Prepare(clips.back());
  }
  p.h->Frames(6);
  for (const auto& clip : clips) EXPECT_FALSE(clip->data()) << "not before its frame";
  p.h->Frames(1);
  for (const auto& clip : clips) {
    ASSERT_TRUE(clip->data()) << "in its frame, read or not by then";
    EXPECT_EQ(clip->data()->samples.size(), 48000u * 2);
  }
}

TEST(AudioPrepare, HeadlessWithoutAMixNoSoundIsReadAndADamagedFileIsNamed) {
  const std::string good = OggBytes(48000, 2, 48000, [](int f, int) {
    return static_cast<float>(0.3 * std::sin(2 * kPi * 330 * f / 48000.0));
  });
  {
    Preparing p(false);
    EXPECT_FALSE(p.audio->readsSound());
    auto clip = p.Clip("Tone", good);
    p.audio->Prepare(clip);
    p.h->Frames(10);
    EXPECT_FALSE(clip->data()) << "nothing listens, so nothing is read";
  }
  Preparing p(true);
  std::string damaged = good;
  // As the byte lies in the middle of the file, the header still loads and the damage is found
  // only by the background read.
  damaged[good.size() / 2] = static_cast<char>(damaged[good.size() / 2] ^ 0x55);
  auto clip = p.Clip("Damaged", damaged);
  ASSERT_TRUE(clip) << "its header is whole";
  p.audio->Prepare(clip);
  // Ten frames go well past the frame the sound is due in, so the failure has been reported by
  // then.
  p.h->Frames(10);
  EXPECT_FALSE(clip->data());
  // Prepare has no error to return to its caller, so a failed read is reported in the log, and the
  // clip simply stays without data.
  const std::string log = testing_support::ReadFile(p.h->data.path() / "tapclimb.log");
  EXPECT_NE(log.find("Damaged.ogg: its page at byte"), std::string::npos) << log;
  EXPECT_NE(log.find("the sound stays silent"), std::string::npos) << log;
}

TEST(AudioSourceWithoutSystem, RemembersThatItWasStarted) {
  testing_support::HeadlessEngine h;
  h.world().CreateScene("Test");
  auto* s = h.world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(1, 0, 0));
  s->Play();
  // With no AudioSystem there is no voice to ask, so the source answers from its own record of
  // Play and Stop, and its position stays at 0.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.0);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

// --- a real SDL device (no window needed) --------------------------------------------

struct WindowedEngine {
  testing_support::TempDir content, data;
  std::unique_ptr<engine::Engine> engine;
  explicit WindowedEngine(const char* driver) {
    // SDL picks its audio driver from this variable when audio starts, so it must be set before
    // the engine and the audio system are made. The final 1 replaces a value already set.
    setenv("SDL_AUDIODRIVER", driver, 1);
    engine::EngineConfig c;
    c.headless = false;
    c.quietLog = true;
    c.contentRoot = content.path();
    c.dataDir = data.path();
    engine = std::make_unique<engine::Engine>(c);
  }
  ~WindowedEngine() {
    // The engine goes first, so that it is shut down while the driver setting and both folders
    // still exist. Clearing the variable keeps the choice from reaching later tests.
    engine.reset();
    unsetenv("SDL_AUDIODRIVER");
  }
};

TEST(AudioDevice, TheDeviceCallbackMovesPlayPositionsOnItsOwnThread) {
  WindowedEngine w("dummy");
  auto sys = std::make_unique<engine::AudioSystem>(*w.engine);
  ASSERT_TRUE(sys->deviceOpen()) << testing_support::ReadFile(w.data.path() / "tapclimb.log");
  w.engine->AddSystem(std::move(sys));
  w.engine->world().CreateScene("Test");
  auto* s = w.engine->world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(10, 0.1f, 0.1f));
  s->Play();
  // The time limit lets the test fail instead of hanging if the audio thread never mixes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // No frame is run in this loop, so only the device's callback can move the position.
  while (s->time() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(s->time(), 0.0) << "the audio thread mixes without any frame running";
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentOnTheNullDevice) {
  WindowedEngine w("no-such-driver");
  auto sys = std::make_unique<engine::AudioSystem>(*w.engine);
  EXPECT_FALSE(sys->deviceOpen());
  const std::string log = testing_support::ReadFile(w.data.path() / "tapclimb.log");
  EXPECT_NE(log.find("audio is off"), std::string::npos) << log;
  EXPECT_NE(log.find("the game runs silent"), std::string::npos) << log;
  // The engine was not started headless, so the log must not give that as the reason for the
  // silence.
  EXPECT_EQ(log.find("--headless"), std::string::npos) << log;
  w.engine->AddSystem(std::move(sys));
  w.engine->world().CreateScene("Test");
  auto* s = w.engine->world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(10, 0.1f, 0.1f));
  s->Play();
  // With no device open, the frames themselves advance the mixer: six of them at 1/60 s make 0.1
  // s.
  for (int i = 0; i < 6; ++i) w.engine->RunFrame();
  EXPECT_NEAR(s->time(), 0.1, 1e-9) << "play positions still follow game time";
}

// A browser's device opens at the player's first touch; until then the null
// device keeps the audio state, and the device plays on from it.
TEST(AudioDevice, ADeviceOpenedOnRequestPlaysOnFromTheNullDevicesPositions) {
  {
    testing_support::HeadlessEngine headless;
    // This system is a local that the engine does not own, and the block ends its life before that
    // of the engine it refers to.
    engine::AudioSystem silent(*headless.engine, engine::AudioStart::OnRequest);
    EXPECT_FALSE(silent.OpenDevice()) << "headless runs stay on the null device";
  }
  WindowedEngine w("dummy");
  // With OnRequest the constructor leaves the device closed even though the dummy driver could
  // open one; only OpenDevice does that.
  auto sys = std::make_unique<engine::AudioSystem>(*w.engine, engine::AudioStart::OnRequest);
  engine::AudioSystem* audio = sys.get();
  EXPECT_FALSE(audio->deviceOpen());
  w.engine->AddSystem(std::move(sys));
  w.engine->world().CreateScene("Test");
  auto* s = w.engine->world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(10, 0.1f, 0.1f));
  s->Play();
  for (int i = 0; i < 6; ++i) w.engine->RunFrame();
  EXPECT_NEAR(s->time(), 0.1, 1e-9) << "the null device moves it by game time";
  ASSERT_TRUE(audio->OpenDevice()) << testing_support::ReadFile(w.data.path() / "tapclimb.log");
  EXPECT_TRUE(audio->OpenDevice()) << "a second request keeps the open device";
  // The audio thread may already have moved the position since the device opened, so only a lower
  // bound can be checked.
  EXPECT_GE(s->time(), 0.1) << "not rewound";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Getting from 0.1 to 0.15 takes 50 ms of sound mixed by the device, since no frames run while
  // waiting.
  while (s->time() < 0.15 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(s->time(), 0.15) << "the audio thread moves it on without frames";
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace
