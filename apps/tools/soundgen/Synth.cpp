#include "apps/tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace soundgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::int64_t kJingleLead = 480;  // 10 ms

void PanGains(float pan, float& l, float& r) {
  // Constant power, so a centred note is as loud as a panned one.
  const double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTwoPi / 8.0;
  l = static_cast<float>(std::cos(a));
  r = static_cast<float>(std::sin(a));
}

}  // namespace

double Midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

Buffer::Buffer(double seconds, bool loop)
    : left_(static_cast<std::size_t>(std::llround(seconds * kRate)), 0.0f),
      right_(left_.size(), 0.0f),
      loop_(loop) {}

void Buffer::Add(std::int64_t frame, float l, float r) {
  const auto n = static_cast<std::int64_t>(left_.size());
  if (n == 0) return;
  if (loop_) {
    frame %= n;
    if (frame < 0) frame += n;
  } else {
    // A jingle's sound starts a little after its first sample: the encoder
    // spreads an onset back over one short block, which must not reach it.
    frame += kJingleLead;
    if (frame < 0 || frame >= n) return;
  }
  left_[static_cast<std::size_t>(frame)] += l;
  right_[static_cast<std::size_t>(frame)] += r;
}

void Buffer::Tone(double start, double duration, double freq, float amp, float pan, const Timbre& t,
                  double endFreq) {
  if (endFreq <= 0) endFreq = freq;
  float gl, gr;
  PanGains(pan, gl, gr);
  const std::int64_t first = std::llround(start * kRate);
  const std::int64_t count = std::llround(duration * kRate);
  const double ratio = endFreq / freq;
  double phase = 0;  // every note starts at a zero crossing
  for (std::int64_t i = 0; i < count; ++i) {
    const double tt = static_cast<double>(i) / kRate;
    const double f = freq * std::pow(ratio, tt / duration);
    double env = tt < t.attack ? tt / t.attack : std::exp(-(tt - t.attack) / t.decay);
    if (tt > duration - t.release) env *= std::max(0.0, (duration - tt) / t.release);
    double s = 0;
    for (std::size_t h = 0; h < t.harmonics.size(); ++h) {
      if (f * static_cast<double>(h + 1) >= kRate / 2.0) break;
      s += t.harmonics[h] * std::sin(static_cast<double>(h + 1) * phase);
    }
    const auto v = static_cast<float>(s * env * amp);
    Add(first + i, v * gl, v * gr);
    phase = std::fmod(phase + kTwoPi * f / kRate, kTwoPi);
  }
}

void Buffer::Tick(double start, double duration, float amp, float pan, std::uint32_t seed) {
  float gl, gr;
  PanGains(pan, gl, gr);
  const std::int64_t first = std::llround(start * kRate);
  const std::int64_t count = std::llround(duration * kRate);
  std::uint32_t x = seed * 2654435761u + 1u;
  float prev = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    x = x * 1664525u + 1013904223u;
    const float noise = static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
    const float high = noise - prev;  // first difference: keeps the hiss, drops the rumble
    prev = noise;
    const double tt = static_cast<double>(i) / kRate;
    double env = std::exp(-tt / 0.012) * std::min(1.0, tt / 0.001);
    env *= std::max(0.0, 1.0 - tt / duration);
    const auto v = static_cast<float>(high * 0.5 * env * amp);
    Add(first + i, v * gl, v * gr);
  }
}

void Buffer::Finish(float peak, double fadeSeconds) {
  float top = 0;
  for (std::size_t i = 0; i < left_.size(); ++i)
    top = std::max({top, std::fabs(left_[i]), std::fabs(right_[i])});
  const float scale = top > 0 ? peak / top : 1.0f;
  const auto n = static_cast<std::int64_t>(left_.size());
  const std::int64_t fade =
      loop_ ? 0 : std::min<std::int64_t>(n, std::llround(fadeSeconds * kRate));
  for (std::int64_t i = 0; i < n; ++i) {
    float g = scale;
    if (i >= n - fade)
      g *= static_cast<float>(n - 1 - i) / static_cast<float>(std::max<std::int64_t>(1, fade));
    left_[static_cast<std::size_t>(i)] *= g;
    right_[static_cast<std::size_t>(i)] *= g;
  }
}

bool WriteWav(const std::filesystem::path& file, const Buffer& b, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = file.string() + ": cannot create the file";
    return false;
  }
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
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(b.frames() * 4);
  out.write("RIFF", 4);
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
    return static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
  };
  for (std::size_t i = 0; i < b.frames(); ++i) {
    u16(pcm(b.left()[i]));
    u16(pcm(b.right()[i]));
  }
  out.flush();
  if (!out) {
    error = file.string() + ": cannot write the file";
    return false;
  }
  return true;
}

// --- the pieces ---------------------------------------------------------------

namespace {

using Chord = std::vector<int>;  // MIDI notes, low to high

// A pluck: bright at the start, gone within half a second.
Timbre Pluck(float decay) {
  return {{1.0f, 0.32f, 0.12f, 0.05f}, 0.004f, decay, 0.06f};
}
Timbre Bass() {
  return {{1.0f, 0.25f, 0.06f}, 0.01f, 0.9f, 0.12f};
}
Timbre Pad() {
  return {{1.0f, 0.08f}, 0.45f, 12.0f, 0.6f};
}

struct Piece {
  double bpm;
  int beatsPerBar;
  std::vector<Chord> bars;
  std::vector<int> bassRoots;   // one per bar
  std::vector<int> arpPattern;  // chord-tone indices, one per arpeggio step
  int arpStepsPerBeat;
  int arpOctave;  // semitones added to the chord tones
  float arpDecay, arpAmp, bassAmp, padAmp;
  int bassHitsPerBar;
  bool hats;
};

Buffer Render(const Piece& p, float peak) {
  const double beat = 60.0 / p.bpm;
  const double bar = beat * p.beatsPerBar;
  Buffer b(bar * static_cast<double>(p.bars.size()), true);
  const double step = beat / p.arpStepsPerBeat;
  const int steps = p.beatsPerBar * p.arpStepsPerBeat;
  for (std::size_t i = 0; i < p.bars.size(); ++i) {
    const double t0 = bar * static_cast<double>(i);
    const Chord& c = p.bars[i];
    for (int s = 0; s < steps; ++s) {
      const int idx = p.arpPattern[static_cast<std::size_t>(s) % p.arpPattern.size()];
      const int note = c[static_cast<std::size_t>(idx) % c.size()] + p.arpOctave;
      // Gentle accents on the beat, alternating sides for width.
      const float amp = p.arpAmp * (s % p.arpStepsPerBeat == 0 ? 1.0f : 0.78f);
      b.Tone(t0 + step * s, step * 2.2, Midi(note), amp, (s % 2 == 0) ? -0.35f : 0.35f,
             Pluck(p.arpDecay));
    }
    const double hit = bar / p.bassHitsPerBar;
    for (int h = 0; h < p.bassHitsPerBar; ++h)
      b.Tone(t0 + hit * h, hit * 0.95, Midi(p.bassRoots[i]), p.bassAmp, 0.0f, Bass());
    for (int n : c) b.Tone(t0, bar + 0.5, Midi(n), p.padAmp, 0.0f, Pad());
    if (p.hats)
      for (int k = 0; k < p.beatsPerBar; ++k)
        b.Tick(t0 + beat * (k + 0.5), 0.06, 0.12f, 0.25f, static_cast<std::uint32_t>(i * 16 + k));
  }
  b.Finish(peak, 0);
  return b;
}

// I-V-vi-IV in C, twice: a calm climb.
Buffer InGame() {
  Piece p;
  p.bpm = 120;  // 8 bars of 2 s: 16 s
  p.beatsPerBar = 4;
  const Chord C{60, 64, 67, 72}, G{59, 62, 67, 71}, Am{57, 60, 64, 69}, F{57, 60, 65, 69};
  p.bars = {C, G, Am, F, C, G, Am, F};
  p.bassRoots = {48, 43, 45, 41, 48, 43, 45, 41};
  p.arpPattern = {0, 1, 2, 1, 3, 2, 1, 2};
  p.arpStepsPerBeat = 2;
  p.arpOctave = 12;
  p.arpDecay = 0.22f;
  p.arpAmp = 0.16f;
  p.bassAmp = 0.30f;
  p.padAmp = 0.035f;
  p.bassHitsPerBar = 2;
  p.hats = false;
  return Render(p, 0.6f);
}

// A minor, quicker, with a soft off-beat hat: the endless climb.
Buffer InGameInfinity() {
  Piece p;
  p.bpm = 150;  // 10 bars of 1.6 s: 16 s
  p.beatsPerBar = 4;
  const Chord Am{57, 60, 64, 69}, F{53, 57, 60, 65}, C{55, 60, 64, 67}, G{55, 59, 62, 67},
      Dm{50, 57, 62, 65}, E{52, 56, 59, 64};
  p.bars = {Am, F, C, G, Am, F, C, G, Dm, E};
  p.bassRoots = {45, 41, 48, 43, 45, 41, 48, 43, 50, 40};
  p.arpPattern = {0, 2, 1, 3, 2, 1, 3, 2};
  p.arpStepsPerBeat = 2;
  p.arpOctave = 12;
  p.arpDecay = 0.16f;
  p.arpAmp = 0.15f;
  p.bassAmp = 0.28f;
  p.padAmp = 0.03f;
  p.bassHitsPerBar = 4;
  p.hats = true;
  return Render(p, 0.6f);
}

// F major sevenths at a slow pace, mostly pad: the menu.
Buffer Menu() {
  Piece p;
  p.bpm = 90;  // 6 bars of 8/3 s: 16 s
  p.beatsPerBar = 4;
  const Chord Fmaj7{53, 57, 60, 64}, Am7{57, 60, 64, 67}, Bbmaj7{58, 62, 65, 69}, C{55, 60, 64, 67},
      Dm7{50, 57, 60, 65};
  p.bars = {Fmaj7, Am7, Bbmaj7, C, Dm7, C};
  p.bassRoots = {41, 45, 46, 48, 38, 48};
  p.arpPattern = {0, 1, 2, 3, 2, 1, 3, 1};
  p.arpStepsPerBeat = 2;
  p.arpOctave = 12;
  p.arpDecay = 0.35f;
  p.arpAmp = 0.10f;
  p.bassAmp = 0.22f;
  p.padAmp = 0.05f;
  p.bassHitsPerBar = 1;
  p.hats = false;
  return Render(p, 0.5f);
}

// Three falling notes and a long sinking one.
Buffer EndGame() {
  Buffer b(1.5, false);
  const Timbre tri{{1.0f, 0.0f, 0.111f, 0.0f, 0.04f}, 0.005f, 0.35f, 0.05f};
  b.Tone(0.00, 0.22, Midi(76), 0.35f, -0.2f, tri);
  b.Tone(0.18, 0.22, Midi(72), 0.35f, 0.2f, tri);
  b.Tone(0.36, 0.22, Midi(69), 0.35f, -0.1f, tri);
  const Timbre sink{{1.0f, 0.0f, 0.111f, 0.0f, 0.04f}, 0.008f, 0.6f, 0.35f};
  b.Tone(0.54, 0.94, Midi(65), 0.40f, 0.0f, sink, Midi(58));
  b.Tone(0.54, 0.94, Midi(41), 0.30f, 0.0f, Bass(), Midi(34));
  b.Finish(0.8f, 0.05);
  return b;
}

// A quick rising arpeggio into a bright held chord.
Buffer NewScore() {
  Buffer b(1.2, false);
  const Timbre bright{{1.0f, 0.5f, 0.3f, 0.2f, 0.1f}, 0.003f, 0.25f, 0.05f};
  const int run[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) b.Tone(0.08 * i, 0.3, Midi(run[i]), 0.3f, -0.3f + 0.2f * i, bright);
  const Timbre ring{{1.0f, 0.4f, 0.2f, 0.1f}, 0.004f, 0.45f, 0.3f};
  for (int n : {84, 88, 91}) b.Tone(0.32, 0.86, Midi(n), 0.22f, 0.0f, ring);
  for (int i = 0; i < 3; ++i)
    b.Tone(0.45 + 0.12 * i, 0.25, Midi(96 + 4 * i), 0.08f, i % 2 ? 0.5f : -0.5f, bright);
  b.Finish(0.8f, 0.05);
  return b;
}

Buffer Blip(double from, double to) {
  Buffer b(0.2, false);
  const Timbre t{{1.0f, 0.2f, 0.05f}, 0.003f, 0.07f, 0.03f};
  b.Tone(0.0, 0.2, from, 0.5f, 0.0f, t, to);
  b.Finish(0.7f, 0.02);
  return b;
}

}  // namespace

std::vector<Clip> RenderAll() {
  std::vector<Clip> out;
  out.push_back({"Back", Blip(880, 440), 0.4f, std::nullopt});
  out.push_back({"EndGame", EndGame(), 0.4f, std::nullopt});
  out.push_back({"InGame", InGame(), 0.2f, std::nullopt});
  out.push_back({"InGameInfinity", InGameInfinity(), 0.2f, std::nullopt});
  out.push_back({"Menu", Menu(), 0.2f, std::nullopt});
  out.push_back({"NewScore", NewScore(), 0.4f, std::nullopt});
  out.push_back({"Play", Blip(660, 1320), 0.4f, std::nullopt});
  return out;
}

}  // namespace soundgen
