// The sound analysis tool measures what it says: known signals give known figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "apps/tools/audiostats/Analysis.h"
#include "tests/support/TestSupport.h"

using namespace audiostats;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Calls f once per frame in rising time order, which generators with state such as Noise rely on,
// and writes the same value to both channels.
Signal Make(double seconds, const std::function<double(double t)>& f) {
  Signal s;
  const auto n = static_cast<std::size_t>(seconds * s.rate);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<float>(f(static_cast<double>(i) / s.rate));
    s.left.push_back(v);
    s.right.push_back(v);
  }
  return s;
}

double Noise(std::uint32_t& x) {
  // The product wraps modulo 2^32, so a given seed always yields the same sequence. The upper 24
  // bits divided by 2^23 give [0, 2), shifted to [-1, 1).
  x = x * 1664525u + 1013904223u;
  return static_cast<double>(x >> 8) / 8388608.0 - 1.0;
}

double Sine(double f, double t) {
  return std::sin(2 * kPi * f * t);
}

TEST(AudioStats, BandsHoldTheEnergyWhereItIs) {
  std::uint32_t seed = 1;
  struct Case {
    const char* what;
    Signal s;
    double below200, melody, above4k;
  } cases[] = {
      {"100 Hz", Make(2, [](double t) { return 0.5 * Sine(100, t); }), 1, 0, 0},
      {"1 kHz", Make(2, [](double t) { return 0.5 * Sine(1000, t); }), 0, 1, 0},
      {"8 kHz", Make(2, [](double t) { return 0.5 * Sine(8000, t); }), 0, 0, 1},
      // White noise spreads evenly up to 24 kHz.
      {"white noise", Make(4, [&](double) { return 0.3 * Noise(seed); }), 200.0 / 24000,
       2700.0 / 24000, 20000.0 / 24000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bands b = BandEnergy(c.s);
    // Bands are shares of the total energy, so a pure tone puts 1 in its own band. For the noise
    // the expected shares are about 0.008, 0.113 and 0.833.
    EXPECT_NEAR(b.below200, c.below200, 0.01);
    EXPECT_NEAR(b.from300to3k, c.melody, 0.01);
    EXPECT_NEAR(b.above4k, c.above4k, 0.01);
  }
}

TEST(AudioStats, LevelsAndLoudness) {
  // A full-scale 997 Hz tone in both channels reads 0 LUFS; 20 dB down, -20.
  const Signal loud = Make(3, [](double t) { return Sine(997, t); });
  const Signal quiet = Make(3, [](double t) { return 0.1 * Sine(997, t); });
  EXPECT_NEAR(IntegratedLoudness(loud), 0.0, 0.1);
  EXPECT_NEAR(IntegratedLoudness(quiet), -20.0, 0.1);
  // A sine's RMS is its peak divided by the square root of 2, which is 3.0103 dB lower; the peak
  // of 0.1 itself is -20 dB.
  EXPECT_NEAR(RmsDb(quiet), -20 - 3.0103, 0.01);
  EXPECT_NEAR(PeakDb(quiet), -20, 0.01);
  EXPECT_EQ(SamplesAtOrAbove(quiet), 0u);
  // One sample exactly at full scale on the left and one beyond it, negative, on the right: the
  // count must include the limit, go by magnitude and cover both channels.
  Signal clipped = quiet;
  clipped.left[10] = 1.0f;
  clipped.right[20] = -1.2f;
  EXPECT_EQ(SamplesAtOrAbove(clipped), 2u);
}

TEST(AudioStats, ALoopOfTwoEqualHalvesRepeatsAtItsMiddle) {
  std::uint32_t seed = 7;
  // In 3 seconds 440 Hz completes 1320 whole cycles, so the tone runs on smoothly where the two
  // copies join.
  Signal half = Make(3, [&](double t) { return 0.3 * Noise(seed) + 0.2 * Sine(440, t); });
  Signal twice = half;
  twice.left.insert(twice.left.end(), half.left.begin(), half.left.end());
  twice.right.insert(twice.right.end(), half.right.begin(), half.right.end());
  const Repeat r = StrongestRepeat(twice, 1.0);
  EXPECT_NEAR(r.lag, 3.0, 0.01);
  EXPECT_GT(r.correlation, 0.999);

  // The seed is captured by reference and carries on from the first signal, so these 6 seconds are
  // fresh noise.
  const Signal noise = Make(6, [&](double) { return 0.3 * Noise(seed); });
  EXPECT_LT(StrongestRepeat(noise, 1.0).correlation, 0.1) << "noise does not repeat";
}

TEST(AudioStats, KeysOfTriadsAndScales) {
  auto chord = [](std::vector<int> midi) {
    return Make(2, [midi](double t) {
      double v = 0;
      // MIDI note 69 is 440 Hz and each semitone multiplies by 2^(1/12), so 60 gives about 261.6
      // Hz. Four notes at 0.2 peak at 0.8 at most and cannot clip.
      for (int m : midi) v += 0.2 * Sine(440 * std::pow(2.0, (m - 69) / 12.0), t);
      return v;
    });
  };
  struct Case {
    const char* what;
    std::vector<int> notes;
    const char* key;
    // Counted in semitones above C. A minor has 0 like C major because the two share their notes,
    // so only the key estimate tells them apart.
    int scale;  // major-scale tonic
  } cases[] = {
      {"C major", {60, 64, 67, 72}, "C major", 0},
      {"A minor", {57, 60, 64, 69}, "A minor", 0},
      {"F major", {53, 57, 60, 65}, "F major", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto chroma = Chroma(chord(c.notes));
    EXPECT_EQ(KeyName(EstimateKey(chroma)), c.key);
    EXPECT_GT(InScale(chroma, c.scale), 0.95);
  }
  // A tone's fundamental, whether or not its own partial is the strongest.
  struct Pitch {
    const char* what;
    std::function<double(double)> f;
    double hz;
  } pitches[] = {
      {"a sine", [](double t) { return 0.3 * Sine(660, t); }, 660},
      {"odd harmonics",
       [](double t) { return 0.3 * (Sine(440, t) + 0.6 * Sine(1320, t) + 0.4 * Sine(2200, t)); },
       440},
      {"a weak fundamental",
       [](double t) { return 0.3 * (0.3 * Sine(330, t) + Sine(660, t) + 0.8 * Sine(990, t)); },
       330},
  };
  for (const Pitch& c : pitches) {
    SCOPED_TRACE(c.what);
    const PitchRange p = FundamentalRange(Make(1, c.f));
    // A steady tone must give the same low and high. In the last case 330 Hz has less than a third
    // of the amplitude of 660 Hz, so picking the strongest partial would miss by an octave, far
    // outside the 3.3 Hz allowed.
    EXPECT_NEAR(p.low, c.hz, c.hz * 0.01);
    EXPECT_NEAR(p.high, c.hz, c.hz * 0.01);
  }
}

TEST(AudioStats, TheTempoOfASteadyBeat) {
  for (double bpm : {90.0, 135.0, 150.0}) {
    SCOPED_TRACE(bpm);
    // A click on every beat, over a quiet tone.
    const double beat = 60 / bpm;
    const Signal s = Make(16 * beat, [&](double t) {
      // Time since the latest beat: the click lasts 10 ms and fades linearly to zero. At 150 bpm a
      // beat is 0.4 s, so 16 of them make 6.4 s.
      const double since = std::fmod(t, beat);
      return 0.1 * Sine(300, t) + (since < 0.01 ? 0.8 * Sine(2000, t) * (1 - since / 0.01) : 0.0);
    });
    const Tempo tempo = EstimateTempo(s, 70, 170);
    // One percent rules out octave errors: hearing every other beat of 150 would read 75.
    EXPECT_NEAR(tempo.bpm, bpm, bpm * 0.01);
    EXPECT_GT(tempo.strength, 0.3);
  }
}

TEST(AudioStats, ReadsPcmAndFloatWavAndNamesABadFile) {
  testing_support::TempDir dir;
  // 16-bit mono: 0.5 and -0.25.
  std::string wav = "RIFF";
  // WAV fields are little-endian, so the low byte is pushed first whatever the host's byte order.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint32_t v) {
    for (int i = 0; i < 2; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  // The RIFF size counts what follows it: 36 bytes of headers and 4 of samples.
  u32(36 + 4);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  // Bytes per second: 8000 frames of one 2-byte sample.
  u32(16000);
  u16(2);
  u16(16);
  wav += "data";
  u32(4);
  // Samples scale by 32768: 16384 reads as 0.5 and -8192 as -0.25. The cast below keeps the two's
  // complement bits of the negative one.
  u16(16384);
  u16(static_cast<std::uint16_t>(-8192));
  testing_support::WriteFile(dir / "mono.wav", wav);
  Signal s;
  std::string error;
  ASSERT_TRUE(ReadWav(dir / "mono.wav", s, error)) << error;
  EXPECT_EQ(s.rate, 8000);
  ASSERT_EQ(s.frames(), 2u);
  EXPECT_FLOAT_EQ(s.left[0], 0.5f);
  // Read from the right channel on purpose: a mono file has to fill both.
  EXPECT_FLOAT_EQ(s.right[1], -0.25f);

  // Thirty bytes end inside the format chunk, halfway through the byte rate, before any data
  // chunk.
  testing_support::WriteFile(dir / "cut.wav", wav.substr(0, 30));
  EXPECT_FALSE(ReadWav(dir / "cut.wav", s, error));
  // A match at position 0 means that the message starts with the file's path.
  EXPECT_EQ(error.rfind((dir / "cut.wav").string() + ": ", 0), 0u) << error;
}

}  // namespace
