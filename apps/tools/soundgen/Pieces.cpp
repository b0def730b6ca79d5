// The game's music and jingles, written out note by note.
//
// Three loops, each 32 s long with an A and a B section, for a phone's speaker:
// the melody sits between 300 Hz and 3 kHz, hats and shakers give the top end
// its air, and the bass speaks through its upper harmonics rather than its
// fundamental. Every loop is brought to the same loudness; every jingle stands
// clearly above the music it plays over or after.
//
//   Menu            F major, 90 bpm, 12 bars: A, A' (the melody answered), B
//   InGame          C major, 135 bpm, 18 bars: A, B and a two-bar turn
//   InGameInfinity  A minor, 150 bpm, 20 bars: A, B and a four-bar break
//   NewScore        A minor (the Infinity key): a run up into a ringing chord
//   Play            F major (the menu's key): Bb, C, F, a little fanfare
//   EndGame         a falling line into a sinking low note
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "apps/tools/audiostats/Analysis.h"
#include "apps/tools/soundgen/Score.h"
#include "apps/tools/soundgen/Synth.h"

namespace soundgen {

namespace {

// Loudness of every loop, and how far (RMS) every jingle stands above the
// loudest loop.
constexpr double kMusicLufs = -18.0;
constexpr double kJingleAboveMusicDb = 7.0;
constexpr double kJingleLeastAboveDb = 6.0;
constexpr float kJinglePeak = 0.9f;

struct Groove {
  double bpm;
  int beatsPerBar;
  int bars;
  double beat() const { return 60.0 / bpm; }
  double seconds() const { return beat() * beatsPerBar * bars; }
  double At(double b) const { return b * beat(); }
};

// A bass figure: (beat within the chord, length in beats, semitones over the root).
struct Step {
  double beat, beats;
  int interval;
};

void Melody(Buffer& b, const Groove& g, const std::vector<Note>& notes, float amp,
            const std::function<void(Buffer&, double, double, double, float)>& voice) {
  for (const Note& n : notes) voice(b, g.At(n.beat), g.At(n.beats) * 0.95, Midi(n.midi), amp);
}

void Bass(Buffer& b, const Groove& g, const std::vector<Chord>& chords,
          const std::vector<Step>& figure, int low, float amp, double legato, const Wave& w) {
  for (const Chord& c : chords) {
    const int root = RootFrom(c, low);
    for (const Step& s : figure) {
      if (s.beat >= c.beats - 1e-9) continue;
      Tone(b, g.At(c.beat + s.beat), g.At(s.beats) * legato, Midi(root + s.interval), amp, 0.0f, w);
    }
  }
}

// Chord tones held for each chord.
void Pad(Buffer& b, const Groove& g, const std::vector<Chord>& chords, int low, int high, float amp,
         const Wave& w) {
  for (const Chord& c : chords) {
    const auto tones = ChordTones(c, low, high);
    for (std::size_t i = 0; i < tones.size(); ++i)
      Tone(b, g.At(c.beat), g.At(c.beats) + 0.3, Midi(tones[i]), amp, (i % 2 ? 0.3f : -0.3f), w);
  }
}

// Chord tones struck on the given beats of each chord.
void Stabs(Buffer& b, const Groove& g, const std::vector<Chord>& chords, int low, int high,
           const std::vector<std::pair<double, double>>& hits, float amp, const Fm& fm) {
  for (const Chord& c : chords) {
    const auto tones = ChordTones(c, low, high);
    for (const auto& [at, beats] : hits) {
      if (at >= c.beats - 1e-9) continue;
      const float accent = std::fmod(at, 1.0) == 0 ? 1.0f : 0.8f;
      for (std::size_t i = 0; i < tones.size(); ++i)
        FmTone(b, g.At(c.beat + at), g.At(beats), Midi(tones[i]), amp * accent,
               (i % 2 ? 0.25f : -0.25f), fm);
    }
  }
}

// Chord tones one after another, `perBeat` a beat, in the order of `pattern`.
void Arpeggio(Buffer& b, const Groove& g, const std::vector<Chord>& chords, int low, int high,
              int perBeat, const std::vector<int>& pattern, float amp, const Fm& fm) {
  for (const Chord& c : chords) {
    const auto tones = ChordTones(c, low, high);
    const int steps = static_cast<int>(std::lround(c.beats * perBeat));
    for (int s = 0; s < steps; ++s) {
      const int idx = pattern[static_cast<std::size_t>(s) % pattern.size()];
      const int note = tones[static_cast<std::size_t>(idx) % tones.size()];
      const float accent = s % perBeat == 0 ? 1.0f : 0.75f;
      FmTone(b, g.At(c.beat + static_cast<double>(s) / perBeat), g.At(1.0 / perBeat) * 1.8,
             Midi(note), amp * accent, (s % 2 ? 0.35f : -0.35f), fm);
    }
  }
}

// One lane of drums over bars [from, to): a pattern of 16 steps a bar, 'X' a
// full hit, 'x' a soft one, 'o' (hats) an open one, '.' nothing.
enum class Drum { Kick, Snare, Hat, Shaker };
void Lane(Buffer& b, const Groove& g, int from, int to, Drum drum, const std::string& pattern,
          float amp, std::uint32_t seed) {
  if (pattern.size() != 16) throw std::runtime_error("a drum pattern has 16 steps: " + pattern);
  for (int bar = from; bar < to; ++bar)
    for (std::size_t s = 0; s < 16; ++s) {
      const char c = pattern[s];
      if (c == '.') continue;
      const double at = g.At(bar * g.beatsPerBar + static_cast<double>(s) / 4.0);
      const float v = amp * (c == 'x' ? 0.55f : 1.0f);
      const auto n = static_cast<std::uint32_t>(seed + bar * 16 + static_cast<int>(s));
      switch (drum) {
        case Drum::Kick:
          Kick(b, at, v);
          break;
        case Drum::Snare:
          Snare(b, at, v, n);
          break;
        case Drum::Hat:
          Hat(b, at, v, 0.3f, c == 'o', n);
          break;
        case Drum::Shaker:
          Shaker(b, at, v, -0.35f, n);
          break;
      }
    }
}

audiostats::Signal SignalOf(const Buffer& b) {
  audiostats::Signal s;
  s.rate = kRate;
  s.left = b.left();
  s.right = b.right();
  return s;
}

// The gain that brings a buffer to the given integrated loudness.
float GainTo(const Buffer& b, double lufs) {
  const double now = audiostats::IntegratedLoudness(SignalOf(b));
  return static_cast<float>(std::pow(10.0, (lufs - now) / 20.0));
}

// --- instruments ----------------------------------------------------------------

// A bass that a small speaker can follow: the second harmonic above the first.
Wave RoundBass() {
  Wave w;
  w.harmonics = {0.55f, 1.0f, 0.6f, 0.42f, 0.28f, 0.18f, 0.1f};
  w.env = {0.004f, 0.35f, 0.55f, 0.06f};
  return w;
}

Wave WarmPad() {
  Wave w;
  w.harmonics = {1.0f, 0.45f, 0.28f, 0.16f, 0.1f, 0.06f};
  w.env = {0.35f, 2.0f, 0.75f, 0.4f};
  w.detune = 8;
  return w;
}

// --- the loops --------------------------------------------------------------------

struct Loop {
  Buffer mix;
  Buffer melody;
  Buffer drums;
};

Loop Menu() {
  const Groove g{90, 4, 12};
  Buffer drums(g.seconds(), true), bass(g.seconds(), true), harmony(g.seconds(), true),
      lead(g.seconds(), true);
  const auto chords = ParseChords(
      "Fmaj7 | Am7 | Bbmaj7 | C6 | Fmaj7 | Am7 | Bbmaj7 | Gm7 C | Dm7 | Bbmaj7 | Gm7 | Csus4 C",
      g.beatsPerBar);
  const auto melody = ParseMelody(
      // A
      "A5:1.5 G5:.5 F5 C5 | E5:2 C5 E5 | D5:1.5 F5:.5 A5 G5 | G5:3 r |"
      // A', answered higher
      "A5:1.5 G5:.5 F5 A5 | C6:2 A5 G5 | F5 D5 F5 Bb5 | A5:2 G5:2 |"
      // B
      "F5:.5 E5:.5 D5 A4 D5 | F5:2 D5 F5 | Bb5:1.5 A5:.5 G5 F5 | G5:2 E5 r",
      g.beatsPerBar);
  // An ocarina-like voice with a slow vibrato, and its echo.
  Wave voice;
  voice.harmonics = {1.0f, 0.35f, 0.15f, 0.08f, 0.04f};
  voice.env = {0.03f, 1.0f, 0.7f, 0.12f};
  voice.vibratoDepth = 0.004f;
  voice.vibratoRate = 5.0f;
  voice.vibratoDelay = 0.25f;
  Melody(lead, g, melody, 0.3f, [&](Buffer& b, double at, double len, double f, float a) {
    Tone(b, at, len, f, a, 0.0f, voice);
  });
  lead.Echo(g.At(0.75), 0.35f, 3, 0.6f);

  Pad(harmony, g, chords, 60, 77, 0.035f, WarmPad());
  Fm keys;  // an electric piano
  keys.ratio = 1;
  keys.index = 1.3f;
  keys.indexEnd = 0.15f;
  keys.env = {0.002f, 0.45f, 0.0f, 0.08f};
  Stabs(harmony, g, chords, 53, 72, {{0, 1.5}, {1.5, 1.0}, {3, 1.0}}, 0.045f, keys);

  Bass(bass, g, chords, {{0, 1.5, 0}, {1.5, 0.5, 7}, {2, 1, 12}, {3, 1, 7}}, 36, 0.2f, 0.9,
       RoundBass());

  // Half time: the kick on one, a soft snare on three, a shaker throughout; the
  // hats join in the B section.
  Lane(drums, g, 0, 12, Drum::Kick, "X.........x.....", 0.55f, 100);
  Lane(drums, g, 0, 12, Drum::Snare, "........X.......", 0.22f, 200);
  Lane(drums, g, 0, 12, Drum::Shaker, "x.X.x.X.x.X.x.X.", 0.5f, 300);
  Lane(drums, g, 0, 8, Drum::Hat, "..x...x...x...x.", 0.22f, 400);
  Lane(drums, g, 8, 12, Drum::Hat, "..X...X...X...Xo", 0.22f, 400);

  Buffer mix(g.seconds(), true);
  mix.Mix(drums, 1.0f);
  mix.Mix(bass, 1.0f);
  mix.Mix(harmony, 1.0f);
  mix.Mix(lead, 1.0f);
  const float gain = GainTo(mix, kMusicLufs);
  mix.Scale(gain);
  lead.Scale(gain);
  drums.Scale(gain);
  return {mix, lead, drums};
}

Loop InGame() {
  const Groove g{135, 4, 18};
  Buffer drums(g.seconds(), true), bass(g.seconds(), true), harmony(g.seconds(), true),
      lead(g.seconds(), true);
  const auto chords = ParseChords(
      "C | G | Am | F | C | G | F | G | Am | F | C | G | Am | F | Dm | G | F | G", g.beatsPerBar);
  const auto melody = ParseMelody(
      // A: climbing figures
      "E5:.5 G5:.5 C6 B5:.5 G5:.5 E5 | D5:.5 G5:.5 B5 A5:.5 G5:.5 D5 |"
      "C5:.5 E5:.5 A5 G5:.5 E5:.5 C5 | A4:.5 C5:.5 F5 E5 D5 |"
      "E5:.5 G5:.5 C6 D6:.5 C6:.5 G5 | B5:1.5 A5:.5 G5 D5 |"
      "A5:.5 G5:.5 F5 E5:.5 F5:.5 A5 | G5:3 r |"
      // B: longer, singing notes
      "E5:1.5 A5:.5 C6:2 | C6 A5 F5:2 | G5:1.5 E5:.5 G5 C6 | B5:2 D6:2 |"
      "C6:1.5 B5:.5 A5 E5 | F5 A5 C6 A5 | D6:1.5 C6:.5 A5 F5 | G5:2 B5 D6 |"
      // the turn back to the top
      "C6:.5 A5:.5 F5:.5 A5:.5 C6 r | B5:.5 G5:.5 D5:.5 G5:.5 B5 r",
      g.beatsPerBar);
  Fm brass;
  brass.ratio = 1;
  brass.index = 1.8f;
  brass.indexEnd = 0.8f;
  brass.env = {0.012f, 0.3f, 0.55f, 0.06f};
  brass.vibratoDepth = 0.005f;
  brass.vibratoDelay = 0.2f;
  Melody(lead, g, melody, 0.26f, [&](Buffer& b, double at, double len, double f, float a) {
    FmTone(b, at, len, f, a, 0.0f, brass);
  });
  lead.Echo(g.At(0.75), 0.28f, 2, 0.6f);

  Fm pluck;
  pluck.ratio = 1;
  pluck.index = 2.2f;
  pluck.indexEnd = 0.0f;
  pluck.env = {0.002f, 0.12f, 0.0f, 0.03f};
  Arpeggio(harmony, g, chords, 60, 79, 4, {0, 1, 2, 3, 2, 1, 2, 3}, 0.05f, pluck);
  Pad(harmony, g, chords, 55, 72, 0.02f, WarmPad());

  Bass(bass, g, chords,
       {{0, .5, 0},
        {.5, .5, 0},
        {1, .5, 12},
        {1.5, .5, 0},
        {2, .5, 7},
        {2.5, .5, 0},
        {3, .5, 12},
        {3.5, .5, 7}},
       41, 0.17f, 0.8, RoundBass());

  Lane(drums, g, 0, 18, Drum::Kick, "X.......X.x.....", 0.38f, 500);
  Lane(drums, g, 0, 17, Drum::Snare, "....X.......X...", 0.4f, 600);
  Lane(drums, g, 17, 18, Drum::Snare, "....X...X.x.XxXX", 0.4f, 600);
  Lane(drums, g, 0, 18, Drum::Hat, "x.X.x.X.x.X.x.Xo", 0.2f, 700);
  Lane(drums, g, 8, 16, Drum::Shaker, "xxXxxxXxxxXxxxXx", 0.1f, 800);

  Buffer mix(g.seconds(), true);
  mix.Mix(drums, 1.0f);
  mix.Mix(bass, 1.0f);
  mix.Mix(harmony, 1.0f);
  mix.Mix(lead, 1.0f);
  const float gain = GainTo(mix, kMusicLufs);
  mix.Scale(gain);
  lead.Scale(gain);
  drums.Scale(gain);
  return {mix, lead, drums};
}

Loop InGameInfinity() {
  const Groove g{150, 4, 20};
  Buffer drums(g.seconds(), true), bass(g.seconds(), true), harmony(g.seconds(), true),
      lead(g.seconds(), true);
  const auto chords = ParseChords(
      "Am | F | C | G | Am | F | C | E | F | G | Am | Am | F | G | E | E | Dm | Am | F | E",
      g.beatsPerBar);
  const auto melody = ParseMelody(
      // A: a running figure, answered
      "A5:.5 C6:.5 E6:.5 C6:.5 A5:.5 E5:.5 A5 | F5:.5 A5:.5 C6:.5 A5:.5 F5:.5 C5:.5 F5 |"
      "G5:.5 C6:.5 E6:.5 C6:.5 G5:.5 E5:.5 G5 | B5:.5 D6:.5 G5:.5 B5:.5 D6 B5 |"
      "A5:.5 C6:.5 E6:.5 C6:.5 A5:.5 E5:.5 A5 | C6:.5 A5:.5 F5:.5 A5:.5 C6:.5 D6:.5 C6 |"
      "E6 D6:.5 C6:.5 G5 E5 | G#5 B5 E6 D6 |"
      // B: soaring
      "A5:2 C6 A5 | B5:2 D6 B5 | C6:1.5 B5:.5 A5 E5 | A5:3 r |"
      "A5 C6 F6 E6 | D6 B5 G5 B5 | G#5:2 B5 D6 | E6:3 r |"
      // the break: calls over a thinned beat, a roll into the top
      "F5:2 A5:2 | E5:2 C5:2 | A5:2 C6:2 | B5 G#5 E5:2",
      g.beatsPerBar);
  Wave square;  // odd harmonics: a reedy arcade lead, doubled a little apart
  square.harmonics = {1.0f, 0.0f, 0.4f, 0.0f, 0.25f, 0.0f, 0.15f, 0.0f, 0.1f};
  square.env = {0.005f, 0.25f, 0.6f, 0.04f};
  square.vibratoDepth = 0.006f;
  square.vibratoDelay = 0.15f;
  square.detune = 8;
  Melody(lead, g, melody, 0.2f, [&](Buffer& b, double at, double len, double f, float a) {
    Tone(b, at, len, f, a, 0.0f, square);
  });
  lead.Echo(g.At(0.5), 0.3f, 2, 0.6f);

  Fm stab;
  stab.ratio = 1;
  stab.index = 1.5f;
  stab.indexEnd = 0.3f;
  stab.env = {0.002f, 0.1f, 0.0f, 0.03f};
  Stabs(harmony, g, chords, 57, 72, {{0.5, 0.4}, {1.5, 0.4}, {2.5, 0.4}, {3.5, 0.4}}, 0.04f, stab);
  const std::vector<Chord> padded(chords.begin() + 8, chords.end());  // B and the break
  Pad(harmony, g, padded, 57, 74, 0.022f, WarmPad());

  const std::vector<Chord> drive(chords.begin(), chords.begin() + 16);
  const std::vector<Chord> held(chords.begin() + 16, chords.end());
  Bass(bass, g, drive,
       {{0, .5, 0},
        {.5, .5, 12},
        {1, .5, 0},
        {1.5, .5, 12},
        {2, .5, 0},
        {2.5, .5, 12},
        {3, .5, 0},
        {3.5, .5, 12}},
       40, 0.13f, 0.75, RoundBass());
  Bass(bass, g, held, {{0, 2, 0}, {2, 2, 7}}, 40, 0.13f, 0.95, RoundBass());

  Lane(drums, g, 0, 16, Drum::Kick, "X...X...X...X...", 0.25f, 900);
  Lane(drums, g, 0, 16, Drum::Snare, "....X.......X...", 0.38f, 1000);
  Lane(drums, g, 0, 8, Drum::Hat, "xxXxxxXxxxXxxxXx", 0.17f, 1100);
  Lane(drums, g, 8, 16, Drum::Hat, "xxoxxxoxxxoxxxox", 0.17f, 1100);
  Lane(drums, g, 16, 20, Drum::Kick, "X.......X.......", 0.28f, 900);
  Lane(drums, g, 16, 20, Drum::Hat, "x.X.x.X.x.X.x.X.", 0.17f, 1200);
  Lane(drums, g, 19, 20, Drum::Snare, "....x...x.x.xXXX", 0.38f, 1300);

  Buffer mix(g.seconds(), true);
  mix.Mix(drums, 1.0f);
  mix.Mix(bass, 1.0f);
  mix.Mix(harmony, 1.0f);
  mix.Mix(lead, 1.0f);
  const float gain = GainTo(mix, kMusicLufs);
  mix.Scale(gain);
  lead.Scale(gain);
  drums.Scale(gain);
  return {mix, lead, drums};
}

// --- the jingles ------------------------------------------------------------------

Fm Bell() {
  Fm f;
  f.ratio = 1;
  f.index = 2.0f;
  f.indexEnd = 0.4f;
  f.env = {0.002f, 0.35f, 0.0f, 0.05f};
  return f;
}

// The death: three falling notes and a long one that sinks, over a low thud.
Buffer EndGame() {
  Buffer b(1.5, false);
  Wave w;
  w.harmonics = {1.0f, 0.5f, 0.3f, 0.15f, 0.08f};
  w.env = {0.005f, 0.4f, 0.6f, 0.05f};
  Tone(b, 0.00, 0.22, Midi(76), 0.4f, -0.2f, w);  // E5
  Tone(b, 0.17, 0.22, Midi(72), 0.4f, 0.2f, w);   // C5
  Tone(b, 0.34, 0.22, Midi(69), 0.4f, -0.1f, w);  // A4
  Wave sink = w;
  sink.env = {0.008f, 0.7f, 0.5f, 0.3f};
  sink.vibratoDepth = 0.01f;
  sink.vibratoDelay = 0.2f;
  Tone(b, 0.52, 0.93, Midi(65), 0.45f, 0.0f, sink, Midi(58));  // F4 down to Bb3
  Tone(b, 0.52, 0.93, Midi(53), 0.25f, 0.0f, sink, Midi(46));
  Kick(b, 0.52, 0.3f);
  b.FadeOut(0.08);
  return b;
}

// A new best (and a finished level): a run up the A minor chord into a ringing
// chord with a sparkle on top.
Buffer NewScore() {
  Buffer b(1.2, false);
  const int run[] = {76, 81, 84, 88};  // E5 A5 C6 E6
  for (int i = 0; i < 4; ++i)
    FmTone(b, 0.065 * i, 0.2, Midi(run[i]), 0.22f, -0.3f + 0.2f * static_cast<float>(i), Bell());
  Fm ring = Bell();
  ring.index = 1.6f;
  ring.indexEnd = 0.6f;
  ring.env = {0.03f, 0.6f, 0.75f, 0.3f};
  ring.vibratoDepth = 0.004f;
  ring.vibratoDelay = 0.15f;
  // A4 A5 C6 E6, strummed a little so their attacks do not pile up.
  const int chord[] = {69, 81, 84, 88};
  for (int i = 0; i < 4; ++i)
    FmTone(b, 0.27 + 0.012 * i, 0.9 - 0.012 * i, Midi(chord[i]), 0.2f, 0.15f * (i - 1.5f), ring);
  for (int i = 0; i < 3; ++i)
    FmTone(b, 0.4 + 0.11 * i, 0.22, Midi(93 + 7 * (i % 2)), 0.07f, i % 2 ? 0.5f : -0.5f, Bell());
  Hat(b, 0.27, 0.12f, 0.0f, true, 17);
  b.FadeOut(0.08);
  return b;
}

// The mode switch: Bb, C and F, quick and bright.
Buffer Play() {
  Buffer b(0.2, false);
  Fm f = Bell();
  f.env = {0.002f, 0.12f, 0.0f, 0.03f};
  FmTone(b, 0.00, 0.07, Midi(82), 0.35f, -0.2f, f);  // Bb5
  FmTone(b, 0.045, 0.07, Midi(84), 0.35f, 0.0f, f);  // C6
  FmTone(b, 0.09, 0.1, Midi(89), 0.4f, 0.2f, f);     // F6
  b.FadeOut(0.02);
  return b;
}

// Declared by the game, never played: the switch turned round.
Buffer Back() {
  Buffer b(0.2, false);
  Fm f = Bell();
  f.env = {0.002f, 0.12f, 0.0f, 0.03f};
  FmTone(b, 0.00, 0.08, Midi(89), 0.35f, 0.2f, f);
  FmTone(b, 0.07, 0.11, Midi(84), 0.35f, -0.2f, f);
  b.FadeOut(0.02);
  return b;
}

double RmsDb(const Buffer& b) {
  return audiostats::RmsDb(SignalOf(b));
}

}  // namespace

std::vector<Clip> RenderAll() {
  Loop menu = Menu(), inGame = InGame(), infinity = InGameInfinity();
  const double loudest = std::max({RmsDb(menu.mix), RmsDb(inGame.mix), RmsDb(infinity.mix)});
  // Each jingle that far above the loudest loop (RMS), unless its peak would
  // pass kJinglePeak first; never less than kJingleLeastAboveDb above it.
  auto level = [&](Buffer b) {
    const double want = loudest + kJingleAboveMusicDb - RmsDb(b);
    const double room = 20 * std::log10(kJinglePeak / b.Peak());
    b.Scale(static_cast<float>(std::pow(10.0, std::min(want, room) / 20.0)));
    if (RmsDb(b) < loudest + kJingleLeastAboveDb)
      throw std::runtime_error("a jingle cannot stand " + std::to_string(kJingleLeastAboveDb) +
                               " dB above the music without clipping");
    return b;
  };
  std::vector<Clip> out;
  out.push_back({"Back", level(Back()), 0.4f, std::nullopt, std::nullopt});
  out.push_back({"EndGame", level(EndGame()), 0.4f, std::nullopt, std::nullopt});
  out.push_back({"InGame", inGame.mix, 0.3f, inGame.melody, inGame.drums});
  out.push_back({"InGameInfinity", infinity.mix, 0.3f, infinity.melody, infinity.drums});
  out.push_back({"Menu", menu.mix, 0.3f, menu.melody, menu.drums});
  out.push_back({"NewScore", level(NewScore()), 0.4f, std::nullopt, std::nullopt});
  out.push_back({"Play", level(Play()), 0.4f, std::nullopt, std::nullopt});
  for (const Clip& c : out)
    if (c.buffer.Peak() > 0.97f) throw std::runtime_error(c.name + " would clip");
  return out;
}

}  // namespace soundgen
