/*
 * Renders notes and drum hits sample by sample into stereo buffers and writes a buffer out as WAV.
 * Each voice turns its start and length into frames, shapes an oscillator or filtered noise with
 * an envelope, and hands the result to Buffer::Add, which alone decides whether a frame wraps or
 * is dropped. Voices add to what is there, so their order matters little, but Echo, Scale and
 * FadeOut work on what the buffer holds when they are called. The wavetables are cached for the
 * whole run and shared by every Tone call.
 */
#include "apps/tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace soundgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// A jingle's sound starts a little after its first sample: the encoder spreads
// an onset back over one short block, which must not reach the first sample.
constexpr std::int64_t kJingleLead = 480;  // 10 ms

void PanGains(float pan, float& l, float& r) {
  // Constant power, so a centred note is as loud as a panned one.
  const double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTwoPi / 8.0;
  // The angle runs from 0 to a quarter turn: pan -1 gives gains 1 and 0, pan 0 gives about 0.707
  // on both sides, and the squares sum to 1.
  l = static_cast<float>(std::cos(a));
  r = static_cast<float>(std::sin(a));
}

// One period of a sum of harmonics, 4096 points (plus one to interpolate into).
using Table = std::vector<float>;
constexpr std::size_t kTableSize = 4096;

// Builds a table on first use and keeps it under its exact list of harmonics. The reference stays
// valid as later tables are added, because a std::map does not move its elements. An empty list
// gives a table of zeros, so the tone is silent.
const Table& TableOf(const std::vector<float>& harmonics) {
  static std::map<std::vector<float>, Table> tables;
  Table& t = tables[harmonics];
  if (t.empty()) {
    t.resize(kTableSize + 1);
    // Runs to kTableSize inclusive: the extra point repeats the start of the period for Read to
    // interpolate towards.
    for (std::size_t i = 0; i <= kTableSize; ++i) {
      double v = 0;
      for (std::size_t h = 0; h < harmonics.size(); ++h)
        v += harmonics[h] * std::sin(kTwoPi * static_cast<double>((h + 1) * i) / kTableSize);
      t[i] = static_cast<float>(v);
    }
  }
  return t;
}

// Needs a phase in [0, 1). Just under 1 it uses points 4095 and 4096, the last two; a phase of 1
// would read past the end, which is why callers subtract the floor after each step.
float Read(const Table& t, double phase) {
  const double x = phase * kTableSize;
  const auto i = static_cast<std::size_t>(x);
  const auto f = static_cast<float>(x - static_cast<double>(i));
  return t[i] + (t[i + 1] - t[i]) * f;
}

// The harmonics of a tone that stay below the top of the band at frequency f.
std::vector<float> BandLimited(const std::vector<float>& h, double f) {
  // At 6000 Hz partials 1 to 3 stay (the third is at 18000) and the fourth, at 24000, goes; left
  // in, it would sit at the very limit of a 48000 Hz rate.
  std::vector<float> out;
  for (std::size_t k = 0; k < h.size() && f * static_cast<double>(k + 1) < 20000.0; ++k)
    out.push_back(h[k]);
  return out;
}

// A seeded white-noise source in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : x_(seed * 2654435761u + 12345u) {}
  float Next() {
    // Relies on unsigned arithmetic wrapping at 32 bits. The same seed replays the same sequence,
    // so a hit sounds alike on every run.
    x_ = x_ * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the largest value, 16777215 / 8388608 - 1, stays
    // just below 1.
    return static_cast<float>(x_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t x_;
};

// A biquad filter (the usual cookbook designs) at kRate.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, double freq, double q) {
    // Expects freq between 0 and half of kRate and a positive q, which keep alpha above zero and
    // the filter stable.
    const double w = kTwoPi * freq / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::LowPass:
        b0 = b2 = (1 - c) / 2;
        b1 = 1 - c;
        break;
      case Kind::HighPass:
        b0 = b2 = (1 + c) / 2;
        b1 = -(1 + c);
        break;
      case Kind::BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    // Dividing by a0 here spares Run a division per sample.
    const double a0 = 1 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  float Run(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value is shifted first, or it would be overwritten. This history belongs to one
    // signal, so each hit makes its own filters.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Returns a factor for the frequency, between 1 - depth and 1 + depth. The sine starts from zero
// at `delay` and swells over 0.3 s, so the pitch does not jump when it sets in.
double Vibrato(double t, float depth, float rate, float delay) {
  if (depth <= 0 || t < delay) return 1.0;
  const double fadeIn = std::min(1.0, (t - delay) / 0.3);
  return 1.0 + depth * fadeIn * std::sin(kTwoPi * rate * (t - delay));
}

}  // namespace

// Takes fractions too: 69 gives 440 Hz, 57 gives 220, and 69.5 lies a quarter tone above 69.
double Midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double Envelope::At(double t, double length) const {
  // Both branches give 1 at t = attack, so they join without a step. An attack of 0 never reaches
  // the division, as t starts at 0.
  double v = t < attack ? t / attack : sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
  // Multiplies rather than replaces, so a note too short to finish its attack or decay still ends
  // at zero. With length 1 and release 0.05, t = 0.975 halves the level.
  if (t > length - release) v *= std::max(0.0, (length - t) / release);
  return v;
}

// --- buffers ------------------------------------------------------------------

Buffer::Buffer(double seconds, bool loop)
    : left_(static_cast<std::size_t>(std::llround(seconds * kRate)), 0.0f),
      right_(left_.size(), 0.0f),
      loop_(loop) {}

void Buffer::Add(std::int64_t frame, float l, float r) {
  const auto n = static_cast<std::int64_t>(left_.size());
  if (n == 0) return;
  if (loop_) {
    // % keeps the sign, so a negative frame needs n added: -1 becomes the last frame.
    frame %= n;
    if (frame < 0) frame += n;
  } else {
    // A caller's frame 0 lands on frame 480; times passed to Add leave the lead out.
    frame += kJingleLead;
    if (frame < 0 || frame >= n) return;
  }
  left_[static_cast<std::size_t>(frame)] += l;
  right_[static_cast<std::size_t>(frame)] += r;
}

// Unlike Add, this applies no kJingleLead: frames that went through Add already carry it, and a
// second shift would delay them again.
void Buffer::Mix(const Buffer& other, float gain, double at) {
  const auto n = static_cast<std::int64_t>(left_.size());
  const std::int64_t offset = std::llround(at * kRate);
  for (std::size_t i = 0; i < other.frames(); ++i) {
    std::int64_t f = offset + static_cast<std::int64_t>(i);
    if (loop_) {
      f %= n;
      if (f < 0) f += n;
    } else if (f < 0 || f >= n) {
      continue;
    }
    left_[static_cast<std::size_t>(f)] += other.left_[i] * gain;
    right_[static_cast<std::size_t>(f)] += other.right_[i] * gain;
  }
}

void Buffer::Echo(double seconds, float feedback, int repeats, float spread) {
  // Mix writes into this buffer, so the taps are taken from a copy; otherwise each would also
  // repeat the echoes before it.
  const Buffer dry = *this;
  float g = 1;
  for (int k = 1; k <= repeats; ++k) {
    // A feedback of 0.5 gives taps at 0.5, 0.25 and 0.125.
    g *= feedback;
    // A fresh copy each time, so the side dimmed for one tap is whole again for the next. Odd taps
    // dim the right, even ones the left.
    Buffer tap = dry;
    // Alternately more to the left and to the right.
    const float far = 1.0f - spread;
    for (std::size_t i = 0; i < tap.frames(); ++i) {
      (k % 2 ? tap.right_[i] : tap.left_[i]) *= far;
    }
    Mix(tap, g, seconds * k);
  }
}

void Buffer::Scale(float gain) {
  for (float& v : left_) v *= gain;
  for (float& v : right_) v *= gain;
}

float Buffer::Peak() const {
  float top = 0;
  for (std::size_t i = 0; i < left_.size(); ++i)
    top = std::max({top, std::fabs(left_[i]), std::fabs(right_[i])});
  return top;
}

void Buffer::FadeOut(double fadeSeconds) {
  const auto n = static_cast<std::int64_t>(left_.size());
  const std::int64_t fade = std::min<std::int64_t>(n, std::llround(fadeSeconds * kRate));
  // A fade of 480 frames runs from 479/480 down to exactly 0 on the last frame. The fade is capped
  // at the buffer's length, so i never starts below 0.
  for (std::int64_t i = n - fade; i < n; ++i) {
    const float g =
        static_cast<float>(n - 1 - i) / static_cast<float>(std::max<std::int64_t>(1, fade));
    left_[static_cast<std::size_t>(i)] *= g;
    right_[static_cast<std::size_t>(i)] *= g;
  }
}

// --- tones --------------------------------------------------------------------

void Tone(Buffer& b, double start, double length, double freq, float amp, float pan, const Wave& w,
          double endFreq) {
  // The default of 0 means no glide.
  if (endFreq <= 0) endFreq = freq;
  float gl, gr;
  PanGains(pan, gl, gr);
  // Choosing partials for the higher end of the glide keeps one table usable for the whole note.
  const Table& table = TableOf(BandLimited(w.harmonics, std::max(freq, endFreq)));
  const std::int64_t first = std::llround(start * kRate);
  const std::int64_t count = std::llround(length * kRate);
  // A constant ratio per sample makes the glide even in pitch: 440 to 880 Hz over 48000 samples
  // multiplies by 2^(1/48000) each time.
  const double glide =
      std::pow(endFreq / freq, 1.0 / static_cast<double>(std::max<std::int64_t>(1, count)));
  // 1200 cents double the frequency; 0 marks that there is no second voice.
  const double second = w.detune != 0 ? std::pow(2.0, w.detune / 1200.0) : 0.0;
  double f = freq, p1 = 0, p2 = 0.25;  // the double starts a quarter period apart
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double vib = Vibrato(t, w.vibratoDepth, w.vibratoRate, w.vibratoDelay);
    double v = Read(table, p1);
    if (second > 0) {
      // Averaging keeps the pair within the peak of a single voice.
      v = 0.5 * (v + Read(table, p2));
      p2 += f * vib * second / kRate;
      p2 -= std::floor(p2);
    }
    const auto s = static_cast<float>(v * w.env.At(t, length) * amp);
    b.Add(first + i, s * gl, s * gr);
    // The phase is accumulated because the frequency changes as the note goes on; computing it
    // from t would make it jump.
    p1 += f * vib / kRate;
    p1 -= std::floor(p1);
    f *= glide;
  }
}

void FmTone(Buffer& b, double start, double length, double freq, float amp, float pan,
            const Fm& fm) {
  float gl, gr;
  PanGains(pan, gl, gr);
  const std::int64_t first = std::llround(start * kRate);
  const std::int64_t count = std::llround(length * kRate);
  double pc = 0, pm = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = freq * Vibrato(t, fm.vibratoDepth, fm.vibratoRate, fm.vibratoDelay);
    // Brightness falls from the note's first sample, not after the attack. With the default 1 and
    // 0.3, the index is about 0.56 after one decay time.
    const double index = fm.indexEnd + (fm.index - fm.indexEnd) * std::exp(-t / fm.env.decay);
    const double v = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm));
    const auto s = static_cast<float>(v * fm.env.At(t, length) * amp);
    b.Add(first + i, s * gl, s * gr);
    pc += f / kRate;
    pc -= std::floor(pc);
    // The modulator wraps on its own count, so ratios that are not whole numbers stay continuous.
    pm += f * fm.ratio / kRate;
    pm -= std::floor(pm);
  }
}

// --- drums --------------------------------------------------------------------

void Kick(Buffer& b, double start, float amp) {
  const std::int64_t first = std::llround(start * kRate);
  const auto count = static_cast<std::int64_t>(0.3 * kRate);
  // The seed is fixed, so every kick has the same click.
  Noise noise(7);
  Biquad click(Biquad::Kind::HighPass, 1500, 0.7);
  double phase = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch drops from about 140 Hz to 50 Hz: a round thump with a knock.
    const double f = 50 + 90 * std::exp(-t / 0.03);
    // The thump ramps up over 1 ms; the click below is left unramped and is mostly gone within 10
    // ms.
    double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.08) * std::min(1.0, t / 0.001);
    v += 0.25 * click.Run(noise.Next()) * std::exp(-t / 0.004);
    const auto s = static_cast<float>(v * amp);
    b.Add(first + i, s, s);
    phase += f / kRate;
    phase -= std::floor(phase);
  }
}

void Snare(Buffer& b, double start, float amp, std::uint32_t seed) {
  const std::int64_t first = std::llround(start * kRate);
  const auto count = static_cast<std::int64_t>(0.25 * kRate);
  Noise noise(seed);
  Biquad body(Biquad::Kind::BandPass, 2500, 0.6);
  Biquad air(Biquad::Kind::HighPass, 900, 0.7);
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // These two pitches are fixed, so t can drive the sines directly, with no running phase as in
    // Kick.
    const double tone = (0.6 * std::sin(kTwoPi * 190 * t) + 0.3 * std::sin(kTwoPi * 330 * t)) *
                        std::exp(-t / 0.045);
    // The filters run in series: the band-passed noise loses its low end in `air`.
    const double rattle = air.Run(body.Run(noise.Next())) * 2.2 * std::exp(-t / 0.08);
    const auto s = static_cast<float>((0.5 * tone + rattle) * std::min(1.0, t / 0.0008) * amp);
    b.Add(first + i, s, s);
  }
}

void Hat(Buffer& b, double start, float amp, float pan, bool open, std::uint32_t seed) {
  float gl, gr;
  PanGains(pan, gl, gr);
  const std::int64_t first = std::llround(start * kRate);
  const double decay = open ? 0.11 : 0.022;
  // Six time constants bring the level down to about 0.25%, so the cut is not heard: roughly 0.13
  // s closed, 0.66 s open.
  const auto count = static_cast<std::int64_t>(decay * 6 * kRate);
  Noise noise(seed);
  Biquad high(Biquad::Kind::HighPass, 7000, 0.8);
  Biquad shine(Biquad::Kind::BandPass, 10000, 1.2);
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Drawn once, as both filters must hear the same noise; they run side by side and are summed.
    const float n = noise.Next();
    const double v =
        (high.Run(n) + 0.6 * shine.Run(n)) * std::exp(-t / decay) * std::min(1.0, t / 0.0005);
    const auto s = static_cast<float>(v * amp);
    b.Add(first + i, s * gl, s * gr);
  }
}

void Shaker(Buffer& b, double start, float amp, float pan, std::uint32_t seed) {
  float gl, gr;
  PanGains(pan, gl, gr);
  const std::int64_t first = std::llround(start * kRate);
  const auto count = static_cast<std::int64_t>(0.12 * kRate);
  Noise noise(seed);
  Biquad band(Biquad::Kind::BandPass, 6500, 0.9);
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A soft swell and a quick fall: beads thrown, then settling.
    const double env = std::min(1.0, t / 0.012) * std::exp(-t / 0.035);
    // The envelope peaks at about 0.71 after 12 ms and is near 0.03 when the hit ends.
    const auto s = static_cast<float>(band.Run(noise.Next()) * 2.0 * env * amp);
    b.Add(first + i, s * gl, s * gr);
  }
}

// --- files --------------------------------------------------------------------

bool WriteWav(const std::filesystem::path& file, const Buffer& b, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = file.string() + ": cannot create the file";
    return false;
  }
  // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff),
                           static_cast<char>((v >> 24) & 0xff)};
    out.write(bytes, 4);
  };
  auto u16 = [&](std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
    out.write(bytes, 2);
  };
  // Two channels of 2 bytes make 4 per frame: one second is 192000 bytes.
  const auto dataBytes = static_cast<std::uint32_t>(b.frames() * 4);
  out.write("RIFF", 4);
  // The 36 covers the header after this field: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's own header.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  auto pcm = [](float v) {
    // Clamping comes first, since a value of 1.2 would otherwise overflow 16 bits and wrap to a
    // negative sample. The last cast keeps the bits for u16.
    return static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
  };
  for (std::size_t i = 0; i < b.frames(); ++i) {
    u16(pcm(b.left()[i]));
    u16(pcm(b.right()[i]));
  }
  // Flushing before the check brings failures of still-buffered writes into the stream's state.
  out.flush();
  if (!out) {
    error = file.string() + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace soundgen
