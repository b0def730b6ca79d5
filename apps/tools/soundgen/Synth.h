#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A small synthesiser for the game's music and jingles: wavetable and FM tones
// with envelopes, vibrato and pitch glides, noise drums shaped by filters, and
// an echo, mixed into stereo buffers. A looping buffer wraps every note's tail
// (and every echo) round to its start, so the loop point is as smooth as any
// other moment of the piece.
namespace soundgen {

constexpr int kRate = 48000;  // the mixer's rate, so loading needs no resampling

double Midi(double note);  // Hz of a MIDI note number

class Buffer {
 public:
  Buffer(double seconds, bool loop);
  std::size_t frames() const { return left_.size(); }
  bool loop() const { return loop_; }
  double seconds() const { return static_cast<double>(frames()) / kRate; }

  // Adds one frame (wrapped round in a loop, dropped outside a jingle).
  void Add(std::int64_t frame, float l, float r);
  // Adds `other` scaled by gain, from its first frame at `at` seconds.
  void Mix(const Buffer& other, float gain, double at = 0);
  // A copy of itself delayed by `seconds`, `repeats` times, each `feedback`
  // quieter and alternately panned to the sides (a ping-pong echo).
  void Echo(double seconds, float feedback, int repeats, float spread);
  // Scales everything by gain.
  void Scale(float gain);
  float Peak() const;

  // Fades a jingle's last fadeSeconds to silence.
  void FadeOut(double fadeSeconds);

  const std::vector<float>& left() const { return left_; }
  const std::vector<float>& right() const { return right_; }

 private:
  std::vector<float> left_, right_;
  bool loop_;
};

// The loudness envelope of a note: linear attack, exponential decay towards the
// sustain level, linear release at the end of the note.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.3f;    // time constant
  float sustain = 0.0f;  // 0..1
  float release = 0.05f;
  double At(double t, double length) const;
};

// A tone built from harmonics (amplitudes of partials 1, 2, 3...), read from a
// one-period table, with an envelope, optional vibrato and detuned double.
struct Wave {
  std::vector<float> harmonics{1.0f};
  Envelope env;
  float vibratoDepth = 0;     // fraction of the frequency
  float vibratoRate = 5.5f;   // Hz
  float vibratoDelay = 0.2f;  // seconds before it fades in
  float detune = 0;           // cents of a second voice (0: none)
};
void Tone(Buffer& b, double start, double length, double freq, float amp, float pan, const Wave& w,
          double endFreq = 0);

// Two-operator FM: a sine carrier whose phase a sine modulator at `ratio` times
// the frequency moves by `index` (falling to `indexEnd` with the envelope's
// decay): bells, plucked and brassy leads.
struct Fm {
  float ratio = 1;
  float index = 1;
  float indexEnd = 0.3f;
  Envelope env;
  float vibratoDepth = 0;
  float vibratoRate = 5.5f;
  float vibratoDelay = 0.2f;
};
void FmTone(Buffer& b, double start, double length, double freq, float amp, float pan,
            const Fm& fm);

// Drums: each hit synthesised from a seeded noise source and filters.
void Kick(Buffer& b, double start, float amp);
void Snare(Buffer& b, double start, float amp, std::uint32_t seed);
void Hat(Buffer& b, double start, float amp, float pan, bool open, std::uint32_t seed);
void Shaker(Buffer& b, double start, float amp, float pan, std::uint32_t seed);

// 16-bit PCM stereo WAV at kRate (stems for measuring); false with error set.
bool WriteWav(const std::filesystem::path& file, const Buffer& b, std::string& error);

// The game's clips, by name, with the encoder quality each is stored at, and
// for a loop its melody and its drums alone, as they are in the mix.
struct Clip {
  std::string name;
  Buffer buffer;
  float quality = 0.4f;
  std::optional<Buffer> melody;
  std::optional<Buffer> drums;
};
std::vector<Clip> RenderAll();

}  // namespace soundgen
