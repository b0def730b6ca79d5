// tapclimb-audiostats: the figures of the game's sound, measured from files.
//
//   tapclimb-audiostats clips DIR [--stems DIR]
//       every clip of a Sounds folder: length, peak, RMS, loudness, energy by
//       band, the strongest self-repeat and the key; then the loops' loudness
//       spread, each jingle's level above the music and the keys they share.
//       --stems reads each loop's melody and drums alone (the generator's
//       --stems) for the melody's band and range, the tempo and the top end
//       that the drums give.
//   tapclimb-audiostats mix FILE.wav...
//       a mix written by --audio-out: peak, samples at full scale, RMS, loudness.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "apps/tools/audiostats/Analysis.h"
#include "apps/tools/audiostats/ClipFiles.h"

namespace fs = std::filesystem;
using namespace audiostats;

namespace {

// Matched against file names without their extension. Their order sets the order of the rows and
// columns further down, and a name with no clip is skipped there.
const std::vector<std::string> kLoops = {"InGame", "InGameInfinity", "Menu"};
const std::vector<std::string> kJingles = {"EndGame", "NewScore", "Play"};

std::string Fixed(double v, int digits) {
  // Silence measures -infinity, and this spells it the same on every platform. NaN is not handled
  // here; the loudness columns test for it first and print a dash.
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Percent(double fraction) {
  return Fixed(100 * fraction, 1) + " %";
}

// The first table also fills rms, lufs and scale, which the sections after it read, so it has to
// run first. Returns 1 when a file cannot be read; with stems that can happen after earlier tables
// are already printed.
int Clips(const fs::path& dir, const fs::path& stemsDir) {
  std::map<std::string, Signal> clips;
  std::map<std::string, std::uintmax_t> bytes;
  std::string error;
  if (!ReadClipFolder(dir, clips, bytes, error)) {
    std::cerr << "tapclimb-audiostats: " << error << '\n';
    return 1;
  }
  std::cout << "| clip | file | length | peak | RMS | loudness | < 200 Hz | 300 Hz-3 kHz | > 4 kHz "
               "| strongest repeat | key | scale (share in it) |\n"
               "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  std::map<std::string, double> rms, lufs;
  std::map<std::string, int> scale;
  std::uintmax_t musicBytes = 0;
  for (const auto& [name, s] : clips) {
    const Bands b = BandEnergy(s);
    // With a shortest lag of 1 s, lags run from 1 s to the length minus 1 s, so a clip under 2 s
    // has none to try and its column shows a dash.
    const Repeat r = StrongestRepeat(s, 1.0);
    const auto chroma = Chroma(s);
    const Key k = EstimateKey(chroma);
    rms[name] = RmsDb(s);
    lufs[name] = IntegratedLoudness(s);
    scale[name] = BestScale(chroma);
    // Only the loops count as music; the jingles' bytes are left out of the sum.
    for (const auto& loop : kLoops)
      if (loop == name) musicBytes += bytes[name];
    // Adding 9 to a major tonic gives its relative minor: 0 (C) becomes 9 (A). PitchName wraps
    // sums above 11.
    std::cout << "| " << name << " | " << Fixed(static_cast<double>(bytes[name]) / 1024, 1)
              << " KB | " << Fixed(s.seconds(), 3) << " s | " << Fixed(PeakDb(s), 1) << " dBFS | "
              << Fixed(rms[name], 1) << " dBFS | "
              << (std::isnan(lufs[name]) ? "-" : Fixed(lufs[name], 1) + " LUFS") << " | "
              << Percent(b.below200) << " | " << Percent(b.from300to3k) << " | "
              << Percent(b.above4k) << " | "
              << (s.seconds() >= 2.0 ? Fixed(r.correlation, 3) + " at " + Fixed(r.lag, 2) + " s"
                                     : std::string("-"))
              << " | " << KeyName(k) << " (" << Fixed(k.score, 2) << ") | "
              << PitchName(scale[name]) << " major / " << PitchName(scale[name] + 9) << " minor ("
              << Percent(InScale(chroma, scale[name])) << ") |\n";
  }
  std::cout << "\nAll music together: " << Fixed(static_cast<double>(musicBytes) / 1024, 1)
            << " KB\n";

  // Keeps only the loops that were really loaded. Looking up a missing name in rms or lufs would
  // insert 0, which would read as a very loud clip.
  std::vector<std::string> loops;
  for (const auto& l : kLoops)
    if (clips.count(l)) loops.push_back(l);
  if (!loops.empty()) {
    // The starting values lie far outside any real level, so the first loop replaces them.
    double lo = 1e9, hi = -1e9, loL = 1e9, hiL = -1e9;
    for (const auto& l : loops) {
      lo = std::min(lo, rms[l]);
      hi = std::max(hi, rms[l]);
      loL = std::min(loL, lufs[l]);
      hiL = std::max(hiL, lufs[l]);
    }
    std::cout << "Loops' loudness spread: " << Fixed(hi - lo, 2) << " dB RMS, "
              << Fixed(hiL - loL, 2)
              << " LU\n\nEach jingle above the music (RMS, dB):\n\n| jingle |";
    for (const auto& l : loops) std::cout << " over " << l << " |";
    std::cout << " least |\n|---|";
    // One separator for each loop and one more for the last column; the jingle's own was printed
    // above. Three loops make five columns in all.
    for (std::size_t i = 0; i <= loops.size(); ++i) std::cout << "---|";
    std::cout << '\n';
    for (const auto& j : kJingles) {
      if (!clips.count(j)) continue;
      std::cout << "| " << j << " |";
      double least = 1e9;
      for (const auto& l : loops) {
        // Both are decibels, so the difference is a ratio: a jingle at -12 over a loop at -18
        // stands 6 dB above it. The smallest difference shows the loop that masks the jingle most.
        std::cout << ' ' << Fixed(rms[j] - rms[l], 1) << " |";
        least = std::min(least, rms[j] - rms[l]);
      }
      std::cout << ' ' << Fixed(least, 1) << " |\n";
    }
  }
  // Measures the first clip's pitch energy against the second clip's best scale, and prints
  // nothing when either is absent. It reads scale, so it can only be called after the first table.
  auto sameKey = [&](const std::string& a, const std::string& b) {
    if (!clips.count(a) || !clips.count(b)) return;
    const auto chroma = Chroma(clips[a]);
    std::cout << a << " on " << b << "'s scale (" << PitchName(scale[b]) << " major / "
              << PitchName(scale[b] + 9) << " minor): " << Percent(InScale(chroma, scale[b]))
              << " of its pitch energy; "
              << (scale[a] == scale[b] ? "its own best scale is the same"
                                       : "its own best scale is " + PitchName(scale[a]) + " major")
              << '\n';
  };
  std::cout << '\n';
  sameKey("NewScore", "InGameInfinity");
  sameKey("Play", "Menu");

  if (!stemsDir.empty()) {
    std::cout << "\n| loop | tempo (onsets) | melody alone in 300 Hz-3 kHz | melody's fundamental "
                 "(5th-95th percentile) | drums above 4 kHz, share of the whole loop |\n"
                 "|---|---|---|---|---|\n";
    for (const auto& l : loops) {
      Signal melody, drums;
      // Stems are found by name, for example InGame.melody.wav beside InGame.drums.wav. A missing
      // one ends the run, as error already says which.
      if (!ReadWav(stemsDir / (l + ".melody.wav"), melody, error) ||
          !ReadWav(stemsDir / (l + ".drums.wav"), drums, error)) {
        std::cerr << "tapclimb-audiostats: " << error << '\n';
        return 1;
      }
      const PitchRange p = FundamentalRange(melody);
      const Tempo t = EstimateTempo(clips[l], 70, 170);
      // 1e9 Hz lies above every bin, so this takes in the whole spectrum. BandPower is a plain sum
      // over frames, so the drums' share is meaningful only when the stem has the loop's length
      // and level.
      const double whole = BandPower(clips[l], 0, 1e9);
      std::cout << "| " << l << " | " << Fixed(t.bpm, 1) << " bpm (" << Fixed(t.strength, 2)
                << ") | " << Percent(BandEnergy(melody).from300to3k) << " | " << Fixed(p.low, 0)
                << "-" << Fixed(p.high, 0) << " Hz | "
                << Percent(whole > 0 ? BandPower(drums, 4000, 1e9) / whole : 0) << " |\n";
    }
  }
  return 0;
}

// Stops at the first file it cannot read; the rows of the files before it are already printed.
int Mixes(const std::vector<std::string>& files) {
  std::cout << "| mix | length | peak | samples at full scale | samples above -1 dBFS | RMS | "
               "loudness |\n|---|---|---|---|---|---|---|\n";
  for (const auto& f : files) {
    Signal s;
    std::string error;
    if (!ReadWav(f, s, error)) {
      std::cerr << "tapclimb-audiostats: " << error << '\n';
      return 1;
    }
    const double lufs = IntegratedLoudness(s);
    // 0.8913 is 10 to the power -1/20, that is -1 dBFS. That count includes the samples at full
    // scale in the column before it.
    std::cout << "| " << fs::path(f).filename().string() << " | " << Fixed(s.seconds(), 2)
              << " s | " << Fixed(PeakDb(s), 2) << " dBFS | " << SamplesAtOrAbove(s, 1.0f) << " | "
              << SamplesAtOrAbove(s, 0.8913f) << " | " << Fixed(RmsDb(s), 1) << " dBFS | "
              << (std::isnan(lufs) ? "-" : Fixed(lufs, 1) + " LUFS") << " |\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "clips") {
    fs::path stems;
    // Only two or four arguments are accepted. An empty stems path tells Clips to leave out the
    // stems table.
    if (args.size() == 4 && args[2] == "--stems") {
      stems = args[3];
    } else if (args.size() != 2) {
      std::cerr << "usage: tapclimb-audiostats clips DIR [--stems DIR]\n";
      return 2;
    }
    return Clips(args[1], stems);
  }
  // A mix command with no file falls through to the usage text. Wrong usage returns 2, which tells
  // it apart from the 1 of an unreadable file.
  if (args.size() >= 2 && args[0] == "mix")
    return Mixes(std::vector<std::string>(args.begin() + 1, args.end()));
  std::cerr << "usage: tapclimb-audiostats clips DIR [--stems DIR] | mix FILE.wav...\n";
  return 2;
}
