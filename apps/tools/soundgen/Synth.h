#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A small additive synthesiser for the game's music and jingles: enveloped
// tones with a few harmonics, pitch glides and a noise tick, mixed into a stereo
// buffer. A looping buffer wraps note tails round to its start, so the loop
// point is as smooth as any other moment of the piece.
namespace soundgen {

constexpr int kRate = 48000;  // the mixer's rate, so loading needs no resampling

struct Timbre {
  std::vector<float> harmonics{1.0f};  // amplitude of partial 1, 2, 3...
  float attack = 0.005f;               // seconds to full level
  float decay = 0.3f;                  // exponential time constant after the attack
  float release = 0.05f;               // linear fade to silence at the note's end
};

class Buffer {
 public:
  Buffer(double seconds, bool loop);
  std::size_t frames() const { return left_.size(); }
  bool loop() const { return loop_; }

  // A note from start for duration seconds (release included), gliding from
  // freq to endFreq; pan -1 left .. +1 right.
  void Tone(double start, double duration, double freq, float amp, float pan, const Timbre& t,
            double endFreq = 0);
  // A short filtered noise burst (a soft hat), from a seeded generator.
  void Tick(double start, double duration, float amp, float pan, std::uint32_t seed);
  // Scales to the given peak; a non-looping buffer also fades out its last
  // fadeSeconds so it ends on silence.
  void Finish(float peak, double fadeSeconds);

  const std::vector<float>& left() const { return left_; }
  const std::vector<float>& right() const { return right_; }

 private:
  void Add(std::int64_t frame, float l, float r);

  std::vector<float> left_, right_;
  bool loop_;
};

double Midi(double note);

// 16-bit PCM stereo WAV at kRate; false with error set on failure.
bool WriteWav(const std::filesystem::path& file, const Buffer& b, std::string& error);

// The game's clips, by name, with the encoder quality each is stored at, and
// for a loop its melody alone.
struct Clip {
  std::string name;
  Buffer buffer;
  float quality = 0.4f;
  std::optional<Buffer> melody;
};
std::vector<Clip> RenderAll();

}  // namespace soundgen
