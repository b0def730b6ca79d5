#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Measurements of sound as a listener's tools would take them: levels, where the
// energy lies in frequency, loudness (ITU-R BS.1770), whether and where a loop
// repeats itself, and its key. Used on the game's generated clips and on the
// mixes that headless runs write with --audio-out.
namespace audiostats {

struct Signal {
  int rate = 48000;
  std::vector<float> left, right;
  std::size_t frames() const { return left.size(); }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

// PCM (8, 16, 24 or 32-bit) or 32-bit float WAV, mono or stereo (mono fills both).
bool ReadWav(const std::filesystem::path& file, Signal& out, std::string& error);

double PeakDb(const Signal& s);  // dBFS of the largest |sample|; -inf for silence
double RmsDb(const Signal& s);   // dBFS of the RMS over both channels
// Samples (either channel) whose magnitude reaches full scale (1.0), or above
// `threshold` when given.
std::size_t SamplesAtOrAbove(const Signal& s, float threshold = 1.0f);
// Integrated loudness in LUFS (BS.1770: K-weighting, 400 ms blocks, absolute
// and relative gates); only for 48 kHz.
double IntegratedLoudness(const Signal& s);

// Fractions of the signal's energy (both channels, Hann-windowed frames) in
// frequency bands.
struct Bands {
  double below200 = 0;  // under 200 Hz
  double from300to3k = 0;
  double above4k = 0;
};
Bands BandEnergy(const Signal& s);
// The energy itself (same frames, same scale for signals of the same length)
// from lowHz up to highHz, to compare a part with the whole it belongs to.
double BandPower(const Signal& s, double lowHz, double highHz);

// The lag (seconds) at which the loop is most like itself, and how alike
// (circular correlation, 1 = repeats exactly), over lags from minLag to the
// loop's length minus minLag.
struct Repeat {
  double lag = 0;
  double correlation = 0;
};
Repeat StrongestRepeat(const Signal& s, double minLag = 0.5);

// Pitch-class energy (0 = C) of the partials between 80 Hz and 5 kHz.
std::array<double, 12> Chroma(const Signal& s);
struct Key {
  int tonic = 0;  // pitch class
  bool minor = false;
  double score = 0;  // correlation with the key's profile
};
// The best-matching major or minor key (Krumhansl-Kessler profiles).
Key EstimateKey(const std::array<double, 12>& chroma);
// The share of the chroma's energy on the seven notes of the major scale of
// `majorTonic` (the key signature shared by that major key and its relative minor).
double InScale(const std::array<double, 12>& chroma, int majorTonic);
// The major-scale tonic whose seven notes hold the most of the chroma's energy.
int BestScale(const std::array<double, 12>& chroma);
std::string KeyName(const Key& k);
std::string PitchName(int pitchClass);

// The fundamental of each 4096-sample frame that carries sound (the frequency
// whose first five harmonics hold the most energy), as percentiles over those
// frames: for a melody alone, the range it moves in.
struct PitchRange {
  double low = 0;   // 5th percentile
  double high = 0;  // 95th percentile
};
PitchRange FundamentalRange(const Signal& s);

// The tempo (beats a minute, between minBpm and maxBpm) at which the onsets
// (rises of spectral energy) repeat most strongly, and how strongly (the
// normalised autocorrelation of the onset envelope at that lag).
struct Tempo {
  double bpm = 0;
  double strength = 0;
};
Tempo EstimateTempo(const Signal& s, double minBpm, double maxBpm);

}  // namespace audiostats
