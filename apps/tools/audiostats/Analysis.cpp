/*
 * Turns WAV files into two float channels and measures them. ReadWav fills a Signal; the measuring
 * functions take it by const reference and keep no state between calls, so they can run in any
 * order. The spectral ones window the sound and pass it through Fft: band energy and chroma go by
 * way of PowerSpectrum, while pitch range and tempo keep each frame apart. EstimateKey, InScale
 * and BestScale work from the twelve values that Chroma returns. Silence or too short a clip
 * yields a default result, -infinity or NaN rather than an error.
 */
#include "apps/tools/audiostats/Analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <numeric>

namespace audiostats {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Complex = std::complex<double>;

// In-place iterative radix-2 transform; a.size() is a power of two.
void Fft(std::vector<Complex>& a) {
  const std::size_t n = a.size();
  // Bit-reversal ordering: j counts upward with its bits mirrored, and i < j makes each pair swap
  // just once. For n = 8, index 1 swaps with 4 and 3 with 6, while 2 stays put.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of half the length into one of len. Nothing is divided
  // by n, so a caller that transforms back has to scale by 1 / n itself, as StrongestRepeat does.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * kPi / static_cast<double>(len);
    const Complex step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      Complex w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Returns n itself when it is already a power of two, and 1 for 0.
std::size_t NextPow2(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Power spectra of Hann-windowed frames of both channels, summed over the
// frames: power[k] for k in [0, size / 2].
std::vector<double> PowerSpectrum(const Signal& s, std::size_t size) {
  // The samples are real, so the bins above size / 2 only mirror those below and are left out. The
  // sums are not normalised: they grow with the length of the sound and depend on size.
  std::vector<double> power(size / 2 + 1, 0.0);
  std::vector<double> window(size);
  // Dividing by size, not size - 1, makes windows half a frame apart add up to exactly 1, so sound
  // in the overlapped part is weighted evenly.
  for (std::size_t i = 0; i < size; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(size));
  std::vector<Complex> buf(size);
  const std::size_t hop = size / 2;
  for (const std::vector<float>* ch : {&s.left, &s.right}) {
    // Frames start right up to the channel's end and the last ones are filled with zeros, so a
    // clip shorter than one frame is measured too.
    for (std::size_t start = 0; start < ch->size(); start += hop) {
      for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = start + i;
        buf[i] = at < ch->size() ? (*ch)[at] * window[i] : 0.0;
      }
      Fft(buf);
      for (std::size_t k = 0; k <= size / 2; ++k) power[k] += std::norm(buf[k]);
    }
  }
  return power;
}

// Takes an amplitude, not a power: 0.5 gives about -6.02 dB. Zero gives -infinity, which the
// report's formatter prints as such.
double Db(double amplitude) {
  return amplitude > 0 ? 20 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

// A direct-form biquad run over a whole channel.
struct Biquad {
  double b0, b1, b2, a1, a2;
  std::vector<double> Run(const std::vector<double>& x) const {
    std::vector<double> y(x.size());
    // The history starts at zero on each call, so one filter can serve both channels without
    // carrying sound from one to the other. The coefficients are taken as already divided by a0.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double v = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x[i];
      y2 = y1;
      y1 = v;
      y[i] = v;
    }
    return y;
  }
};

// Builds the value byte by byte, lowest first, so the result does not depend on the machine's byte
// order. At most 4 bytes fit.
std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

// Walks the chunks and returns at the first data chunk. The format chunk must come before it:
// otherwise format is still 0 and the samples are refused. On failure error is set, and out may
// already have its rate changed.
bool ReadWav(const std::filesystem::path& file, Signal& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot open the file";
    return false;
  }
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  auto fail = [&](const std::string& why) {
    error = file.string() + ": " + why;
    return false;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0, channels = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = Le(&b[at + 4], 4);
    const std::size_t body = at + 8;
    // body is never past the end here, so the subtraction cannot wrap, and every later read inside
    // the chunk stays within b.
    if (size > b.size() - body) return fail("a chunk runs past the end of the file");
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      if (size < 16) return fail("its format chunk is too short");
      format = static_cast<int>(Le(&b[body], 2));
      channels = static_cast<int>(Le(&b[body + 2], 2));
      out.rate = static_cast<int>(Le(&b[body + 4], 4));
      bits = static_cast<int>(Le(&b[body + 14], 2));
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool flt = format == 3 && bits == 32;
      if (!pcm && !flt) return fail("not PCM or 32-bit float samples");
      if (channels != 1 && channels != 2) return fail("not mono or stereo");
      const int bytes = bits / 8;
      // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames, and
      // the 2 bytes left over are ignored.
      const std::size_t frames = size / static_cast<std::size_t>(bytes * channels);
      out.left.assign(frames, 0.0f);
      out.right.assign(frames, 0.0f);
      for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
          const unsigned char* p =
              &b[body + (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) *
                            static_cast<std::size_t>(bytes)];
          float v = 0;
          const std::uint32_t raw = Le(p, bytes);
          if (flt) {
            // The four bytes already are the float's bit pattern, so they are copied, not
            // converted. Values beyond 1.0 are kept, and a peak above 0 dBFS can show.
            std::memcpy(&v, &raw, 4);
          } else if (bytes == 1) {
            // 8-bit samples are unsigned with 128 as the middle: 0 becomes -1 and 255 about 0.992.
            v = (static_cast<float>(raw) - 128.0f) / 128.0f;
          } else {
            // Sign-extend from the sample's width.
            const int shift = 32 - bits;
            // For 16 bits the shift is 16: raw 0x8000 moves to the top, comes back as -32768 and
            // is divided by 32768 to give -1. The division is done in double because a float
            // cannot hold every 32-bit sample.
            const auto sv = static_cast<std::int32_t>(raw << shift) >> shift;
            v = static_cast<float>(static_cast<double>(sv) / std::ldexp(1.0, bits - 1));
          }
          (c == 0 ? out.left : out.right)[f] = v;
          if (channels == 1) out.right[f] = v;
        }
      return true;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in size: after a chunk
    // of 5 bytes the next header is 6 bytes on.
    at = body + size + (size & 1);
  }
  return fail("it has no data chunk");
}

double PeakDb(const Signal& s) {
  float peak = 0;
  for (const auto* ch : {&s.left, &s.right})
    for (float v : *ch) peak = std::max(peak, std::fabs(v));
  return Db(peak);
}

double RmsDb(const Signal& s) {
  double sum = 0;
  for (const auto* ch : {&s.left, &s.right})
    for (float v : *ch) sum += static_cast<double>(v) * v;
  // Both channels count, so a mono file, copied into both, measures the same as its single
  // channel. It relies on left and right having equal length.
  const double n = 2.0 * static_cast<double>(s.frames());
  return n > 0 ? Db(std::sqrt(sum / n)) : Db(0);
}

// Counts samples, not moments: a peak that reaches the threshold in both channels at once adds 2.
std::size_t SamplesAtOrAbove(const Signal& s, float threshold) {
  std::size_t n = 0;
  for (const auto* ch : {&s.left, &s.right})
    for (float v : *ch) n += std::fabs(v) >= threshold ? 1 : 0;
  return n;
}

double IntegratedLoudness(const Signal& s) {
  // The coefficients below hold only at 48 kHz, so another rate gives NaN, meaning not measured,
  // as opposed to -infinity for silence.
  if (s.rate != 48000 || s.frames() == 0) return std::numeric_limits<double>::quiet_NaN();
  // The K-weighting filter's two stages at 48 kHz, as the recommendation gives them.
  const Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                     0.73248077421585};
  const Biquad highpass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  std::vector<std::vector<double>> weighted;
  for (const auto* ch : {&s.left, &s.right})
    weighted.push_back(highpass.Run(shelf.Run(std::vector<double>(ch->begin(), ch->end()))));
  // Mean square of both channels in 400 ms blocks, 75 % overlap.
  const std::size_t block = 19200, step = 4800;
  std::vector<double> power;
  for (std::size_t start = 0; start + block <= s.frames(); start += step) {
    double sum = 0;
    // The channels' powers are added, not averaged, so the same sound in both reads about 3 dB
    // louder than in one alone.
    for (const auto& ch : weighted)
      for (std::size_t i = start; i < start + block; ++i) sum += ch[i] * ch[i];
    power.push_back(sum / static_cast<double>(block));
  }
  if (power.empty()) return std::numeric_limits<double>::quiet_NaN();
  auto lufs = [](double p) { return -0.691 + 10 * std::log10(p); };
  // Averages the power of the blocks louder than the gate; averaging their decibels would give a
  // different figure. Returns 0 when no block passes.
  auto gatedMean = [&](double gate) {
    double sum = 0;
    std::size_t n = 0;
    for (double p : power)
      if (p > 0 && lufs(p) > gate) {
        sum += p;
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double absolute = gatedMean(-70);
  if (absolute <= 0) return -std::numeric_limits<double>::infinity();
  // The second gate lies 10 below the loudness of the blocks that passed the first: at -14 it is
  // -24. The loudest of those blocks is at least as loud as their mean, so this pass always has
  // something to average.
  return lufs(gatedMean(lufs(absolute) - 10));
}

double BandPower(const Signal& s, double lowHz, double highHz) {
  const std::size_t size = 8192;
  const std::vector<double> p = PowerSpectrum(s, size);
  double sum = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double f = static_cast<double>(k) * s.rate / static_cast<double>(size);
    // The upper edge is excluded, so adjoining bands never count a bin twice. At 48 kHz a bin is
    // about 5.86 Hz wide.
    if (f >= lowHz && f < highHz) sum += p[k];
  }
  return sum;
}

Bands BandEnergy(const Signal& s) {
  const std::size_t size = 8192;
  const std::vector<double> p = PowerSpectrum(s, size);
  Bands b;
  double total = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double f = static_cast<double>(k) * s.rate / static_cast<double>(size);
    // The total takes in every bin, also those between the bands (200 to 300 Hz, above 3 to 4
    // kHz), so the three shares need not add up to 1.
    total += p[k];
    if (f < 200) b.below200 += p[k];
    if (f >= 300 && f <= 3000) b.from300to3k += p[k];
    if (f > 4000) b.above4k += p[k];
  }
  if (total > 0) {
    b.below200 /= total;
    b.from300to3k /= total;
    b.above4k /= total;
  }
  return b;
}

Repeat StrongestRepeat(const Signal& s, double minLag) {
  // Mono, brought down to about 4 kHz by averaging (the shape of the music, not
  // its top octaves, tells whether it repeats).
  const std::size_t step = static_cast<std::size_t>(std::max(1, s.rate / 4000));
  const std::size_t n = s.frames() / step;
  Repeat best;
  if (n < 4) return best;
  // At least half of the buffer stays zero. Without that padding the transform's own wrap-around
  // would mix the two ends of the correlation, which are added on purpose further down.
  std::vector<Complex> a(NextPow2(2 * n), 0.0);
  double mean = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0;
    for (std::size_t j = 0; j < step; ++j) v += s.left[i * step + j] + s.right[i * step + j];
    a[i] = v;
    mean += v;
  }
  mean /= static_cast<double>(n);
  // A constant offset would correlate with itself at every lag and hide the real repeats.
  for (std::size_t i = 0; i < n; ++i) a[i] -= mean;
  Fft(a);
  // The power spectrum transformed back is the autocorrelation, which gives all lags at once
  // instead of one sum over the loop for each lag.
  for (auto& v : a) v = std::norm(v);
  // The inverse transform of a real, even spectrum: the forward one, conjugated.
  Fft(a);
  const double scale = 1.0 / static_cast<double>(a.size());
  auto linear = [&](std::size_t lag) { return a[lag].real() * scale; };
  const double zero = linear(0);
  // Silence or a constant signal has nothing left after the mean is removed; returning here avoids
  // dividing by zero.
  if (zero <= 0) return best;
  const double rate = static_cast<double>(s.rate) / static_cast<double>(step);
  const auto first = static_cast<std::size_t>(std::ceil(minLag * rate));
  // Lags near the full length are as trivial as those near 0, since the loop wraps, so both ends
  // are cut by the same amount. With minLag 0.5 at 4 kHz, lags run from 2000 to n - 2000.
  for (std::size_t lag = std::max<std::size_t>(1, first); lag + first <= n; ++lag) {
    // The loop wraps: the circular correlation is the sum of both linear halves.
    const double c = (linear(lag) + linear(n - lag)) / zero;
    // A lag and n minus that lag score the same; the strict comparison keeps the shorter, which
    // comes first.
    if (c > best.correlation) best = {static_cast<double>(lag) / rate, c};
  }
  return best;
}

std::array<double, 12> Chroma(const Signal& s) {
  // Bins are about 2.9 Hz wide at 48 kHz, fine enough to part semitones at 100 Hz, which lie about
  // 6 Hz apart.
  const std::size_t size = 16384;
  const std::vector<double> p = PowerSpectrum(s, size);
  std::array<double, 12> chroma{};
  for (std::size_t k = 1; k < p.size(); ++k) {
    const double f = static_cast<double>(k) * s.rate / static_cast<double>(size);
    if (f < 100 || f > 5000) continue;
    // 440 Hz gives 69, and 69 % 12 = 9, which is A; 261.6 Hz rounds to 60 and gives 0, C. The
    // lower limit keeps the number positive, so the remainder is a valid index.
    const double midi = 69 + 12 * std::log2(f / 440.0);
    const auto pc = static_cast<int>(std::lround(midi)) % 12;
    chroma[static_cast<std::size_t>(pc)] += p[k];
  }
  const double total = std::accumulate(chroma.begin(), chroma.end(), 0.0);
  if (total > 0)
    for (double& c : chroma) c /= total;
  return chroma;
}

Key EstimateKey(const std::array<double, 12>& chroma) {
  static constexpr double kMajor[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                        2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
  static constexpr double kMinor[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                        2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
  // Pearson correlation of the profile with the chroma turned so that tonic comes first. Neither
  // the chroma's scale nor an even floor under all twelve values changes the result.
  auto correlate = [&](const double* profile, int tonic) {
    double mx = 0, my = 0;
    for (int i = 0; i < 12; ++i) {
      mx += chroma[static_cast<std::size_t>(i)];
      my += profile[i];
    }
    mx /= 12;
    my /= 12;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < 12; ++i) {
      const double x = chroma[static_cast<std::size_t>((i + tonic) % 12)] - mx;
      const double y = profile[i] - my;
      sxy += x * y;
      sxx += x * x;
      syy += y * y;
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
  };
  // -2 lies below any correlation, so the first candidate always replaces it. A flat or silent
  // chroma scores 0 for every key and therefore comes out as C major with score 0.
  Key best{0, false, -2};
  for (int tonic = 0; tonic < 12; ++tonic)
    for (bool minor : {false, true}) {
      const double r = correlate(minor ? kMinor : kMajor, tonic);
      if (r > best.score) best = {tonic, minor, r};
    }
  return best;
}

// majorTonic must not be negative, or the index would be. For 7 (G) the classes added are 7, 9,
// 11, 0, 2, 4 and 6.
double InScale(const std::array<double, 12>& chroma, int majorTonic) {
  static constexpr int kSteps[7] = {0, 2, 4, 5, 7, 9, 11};
  double in = 0;
  for (int step : kSteps) in += chroma[static_cast<std::size_t>((majorTonic + step) % 12)];
  const double total = std::accumulate(chroma.begin(), chroma.end(), 0.0);
  return total > 0 ? in / total : 0.0;
}

// On a tie the lowest tonic stays, so a silent chroma gives 0.
int BestScale(const std::array<double, 12>& chroma) {
  int best = 0;
  for (int t = 1; t < 12; ++t)
    if (InScale(chroma, t) > InScale(chroma, best)) best = t;
  return best;
}

std::string PitchName(int pitchClass) {
  static const char* kNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
  // The double remainder also accepts values outside 0 to 11: 20 gives 8 (Ab) and -1 gives 11 (B).
  // Callers use this when they add 9 to a tonic.
  return kNames[((pitchClass % 12) + 12) % 12];
}

std::string KeyName(const Key& k) {
  return PitchName(k.tonic) + (k.minor ? " minor" : " major");
}

PitchRange FundamentalRange(const Signal& s) {
  const std::size_t size = 4096, hop = 2048;
  std::vector<double> window(size);
  for (std::size_t i = 0; i < size; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(size));
  std::vector<Complex> buf(size);
  std::vector<double> mag(size / 2);
  std::vector<std::pair<double, double>> frames;  // energy, fundamental
  const double binHz = static_cast<double>(s.rate) / static_cast<double>(size);
  // Takes the strongest bin within one of f, since a partial seldom falls on a bin's centre.
  // Frequencies past the spectrum give 0, so high harmonics simply add nothing.
  auto at = [&](double f) {
    const auto k = static_cast<std::size_t>(std::lround(f / binHz));
    double m = 0;
    for (std::size_t j = k > 0 ? k - 1 : 0; j <= k + 1 && j < mag.size(); ++j)
      m = std::max(m, mag[j]);
    return m;
  };
  for (std::size_t start = 0; start + size <= s.frames(); start += hop) {
    for (std::size_t i = 0; i < size; ++i)
      buf[i] = 0.5 * (s.left[start + i] + s.right[start + i]) * window[i];
    Fft(buf);
    double energy = 0;
    for (std::size_t k = 0; k < mag.size(); ++k) {
      mag[k] = std::abs(buf[k]);
      energy += mag[k] * mag[k];
    }
    // Candidates a twelfth of a semitone apart from 80 Hz to 4 kHz.
    double best = 0, bestScore = 0;
    for (double f = 80; f < 4000; f *= std::pow(2.0, 1.0 / 144)) {
      double score = 0, w = 1;
      // The weights fall from 1 to about 0.41 at the fifth harmonic, so a candidate that explains
      // the low partials beats one that only matches high ones.
      for (int h = 1; h <= 5; ++h, w *= 0.8) score += w * at(f * h);
      // A fundamental must sound itself, or its sub-octave would win on even partials.
      if (at(f) < 0.1 * at(f * 2) && at(f) < 0.1 * at(f * 3)) continue;
      if (score > bestScore) {
        bestScore = score;
        best = f;
      }
    }
    // A silent frame never scores above 0, so it is left out instead of counting as a pitch of 0
    // Hz.
    if (best <= 0) continue;
    // Refined on the strongest of the first three partials: the peak of a
    // parabola through its bin and their neighbours (log magnitudes).
    int harmonic = 1;
    // An error in a partial's frequency is divided by its number, so a strong third partial places
    // the fundamental three times as finely.
    for (int h = 2; h <= 3; ++h)
      if (at(best * h) > at(best * harmonic)) harmonic = h;
    auto k = static_cast<std::size_t>(std::lround(best * harmonic / binHz));
    // The bound moves with k, so the search keeps climbing while the next bin is louder.
    for (std::size_t j = k > 1 ? k - 1 : 1; j <= k + 1 && j + 1 < mag.size(); ++j)
      if (mag[j] > mag[k]) k = j;
    if (k >= 1 && k + 1 < mag.size()) {
      const double l = std::log(mag[k - 1] + 1e-30), c = std::log(mag[k] + 1e-30),
                   r = std::log(mag[k + 1] + 1e-30);
      const double denom = l - 2 * c + r;
      // With l = 0, c = 2 and r = 1 the offset is 0.5 * -1 / -3, about 0.17 of a bin towards the
      // louder neighbour.
      const double offset = denom != 0 ? 0.5 * (l - r) / denom : 0.0;
      best = (static_cast<double>(k) + offset) * binHz / harmonic;
    }
    frames.push_back({energy, best});
  }
  PitchRange range;
  if (frames.empty()) return range;
  double loudest = 0;
  for (const auto& f : frames) loudest = std::max(loudest, f.first);
  std::vector<double> freqs;
  // Drops frames more than 30 dB below the loudest, such as fading tails. The loudest itself
  // always passes, so freqs is not empty when pct subtracts 1 from its size.
  for (const auto& f : frames)
    if (f.first > loudest * 1e-3) freqs.push_back(f.second);
  std::sort(freqs.begin(), freqs.end());
  auto pct = [&](double q) {
    // The position is rounded down: of 11 frequencies, the 5th percentile is index 0 and the 95th
    // is index 9.
    return freqs[static_cast<std::size_t>(q * static_cast<double>(freqs.size() - 1))];
  };
  range.low = pct(0.05);
  range.high = pct(0.95);
  return range;
}

Tempo EstimateTempo(const Signal& s, double minBpm, double maxBpm) {
  // Onset strength: how much each band's magnitude rose since the last frame.
  const std::size_t size = 1024, hop = 256;
  std::vector<double> window(size);
  for (std::size_t i = 0; i < size; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(size));
  std::vector<Complex> buf(size);
  std::vector<double> previous(size / 2, 0.0), onset;
  for (std::size_t start = 0; start + size <= s.frames(); start += hop) {
    for (std::size_t i = 0; i < size; ++i)
      buf[i] = 0.5 * (s.left[start + i] + s.right[start + i]) * window[i];
    Fft(buf);
    double flux = 0;
    for (std::size_t k = 1; k < size / 2; ++k) {
      // The logarithm evens out loud and quiet bands, so a soft onset still counts beside a strong
      // bass. Only rises are added; a note dying away leaves no mark.
      const double m = std::log1p(1000 * std::abs(buf[k]));
      flux += std::max(0.0, m - previous[k]);
      previous[k] = m;
    }
    onset.push_back(flux);
  }
  Tempo best;
  if (onset.size() < 8) return best;
  {
    // Smoothed a little, so that a beat that falls between frames still lines up.
    const std::vector<double> raw = onset;
    const std::size_t n = raw.size();
    // The weights 1, 4, 6, 4, 1 add up to 16, and the indexes wrap because the loop's end runs
    // into its start.
    for (std::size_t i = 0; i < n; ++i)
      onset[i] = (raw[(i + n - 2) % n] + 4 * raw[(i + n - 1) % n] + 6 * raw[i] +
                  4 * raw[(i + 1) % n] + raw[(i + 2) % n]) /
                 16;
  }
  double mean = 0;
  for (double v : onset) mean += v;
  mean /= static_cast<double>(onset.size());
  for (double& v : onset) v -= mean;
  double zero = 0;
  for (double v : onset) zero += v * v;
  if (zero <= 0) return best;
  const double framesPerSecond = static_cast<double>(s.rate) / static_cast<double>(hop);
  const auto n = onset.size();
  auto correlation = [&](std::size_t lag) {
    double c = 0;
    for (std::size_t i = 0; i < n; ++i) c += onset[i] * onset[(i + lag) % n];  // the loop wraps
    return c / zero;
  };
  // A faster tempo means a shorter lag, so maxBpm gives the first. At 48 kHz there are 187.5
  // frames a second: 170 to 70 bpm is lags 66 to 160.
  const auto first = static_cast<std::size_t>(framesPerSecond * 60 / maxBpm);
  const auto last = static_cast<std::size_t>(framesPerSecond * 60 / minBpm);
  std::size_t at = 0;
  // The limits leave a neighbour on both sides of the lag for the parabola at the end.
  for (std::size_t lag = std::max<std::size_t>(first, 2); lag <= last && lag + 1 < n; ++lag)
    if (const double c = correlation(lag); c > best.strength) {
      best.strength = c;
      at = lag;
    }
  if (at == 0) return best;
  // A beat that repeats in pairs shows at twice its period as well: the faster
  // of the two is the beat when it repeats nearly as strongly.
  if (at / 2 >= first && at / 2 >= 2) {
    // An odd lag has its half between two frames, so the neighbours are tried too: for 151 that is
    // 75, then 74 and 76.
    std::size_t half = at / 2;
    for (std::size_t lag : {at / 2 - 1, at / 2 + 1})
      if (correlation(lag) > correlation(half)) half = lag;
    if (const double c = correlation(half); c >= 0.7 * best.strength) {
      best.strength = c;
      at = half;
    }
  }
  // Between frames: the peak of a parabola through the best lag and its neighbours.
  const double l = correlation(at - 1), c = best.strength, r = correlation(at + 1);
  const double denom = l - 2 * c + r;
  const double offset = denom != 0 ? std::clamp(0.5 * (l - r) / denom, -0.5, 0.5) : 0.0;
  // At 187.5 frames a second, lag 94 with offset -0.25 is 93.75 frames, which is 120 bpm.
  best.bpm = 60 * framesPerSecond / (static_cast<double>(at) + offset);
  return best;
}

}  // namespace audiostats
