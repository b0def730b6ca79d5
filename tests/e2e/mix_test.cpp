// The mix a headless run writes with --audio-out: repeatable like the trace,
// and the same run whether or not it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/e2e/Runs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

// The save record the replay was made for, without its 8-character prefix. RunInfinityReplay seeds
// each data folder with it, so all runs start alike.
std::string SaveLine(const fs::path& script) {
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# save: ", 0) == 0) return line.substr(8);
  return {};
}

// The float samples of a WAV file that --audio-out wrote (empty when it is not one).
std::vector<float> MixSamples(const std::string& bytes, int& channels, int& rate) {
  // Walks the file's chunks until it meets usable samples. channels and rate are written only when
  // a "fmt " chunk is met, so callers set them to 0 first.
  std::vector<float> out;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return out;
  // Reads n bytes, at most 4, lowest byte first. The cast to unsigned char keeps a byte above 127
  // from spreading its sign over the higher bits: 80 BB 00 00 gives 48000.
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
  };
  int format = 0, bits = 0;
  // Each chunk starts with 8 bytes, a four-letter name and the size of what follows, so the loop
  // goes on only while a whole header is left.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = le(at + 4, 4);
    if (bytes.compare(at, 4, "fmt ") == 0) {
      format = static_cast<int>(le(at + 8, 2));
      channels = static_cast<int>(le(at + 10, 2));
      rate = static_cast<int>(le(at + 12, 4));
      bits = static_cast<int>(le(at + 22, 2));
    } else if (bytes.compare(at, 4, "data") == 0 && format == 3 && bits == 32) {
      // The size is cut to the bytes really there, so a header that promises more than the file
      // holds never makes the copy read past the end.
      out.resize(std::min<std::size_t>(size, bytes.size() - at - 8) / 4);
      std::memcpy(out.data(), bytes.data() + at + 8, out.size() * 4);
      return out;
    }
    // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return out;
}

struct MixRun {
  std::string trace;
  std::string wav;
};

// Every call has its own folder and freshly seeded save, so no run sees what another one stored.
// The exit code is checked with EXPECT because ASSERT can't be used in a function that returns a
// value.
MixRun RunInfinityReplay(bool withMix) {
  const fs::path script = e2e::ReplayFile("infinity-seed1.input");
  TempDir dir;
  e2e::SeedSave(dir / "data", SaveLine(script));
  std::vector<std::string> extra;
  if (withMix) extra = {"--audio-out", (dir / "mix.wav").string()};
  const auto run = e2e::RunGame(dir / "data", script, e2e::ReplayFrames(script), extra);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.err;
  MixRun r;
  r.trace = ReadFile(dir / "data-trace.jsonl");
  if (withMix) r.wav = ReadFile(dir / "mix.wav");
  return r;
}

TEST(Mix, AudioOutIsTheSameOnEveryRunAndChangesNothingElse) {
  const MixRun a = RunInfinityReplay(true), b = RunInfinityReplay(true),
               plain = RunInfinityReplay(false);
  ASSERT_FALSE(a.trace.empty());
  EXPECT_EQ(a.trace, plain.trace) << "writing the mix changes what the game does";
  // Compared inside EXPECT_TRUE so that a difference doesn't print both files' bytes.
  EXPECT_TRUE(a.wav == b.wav) << "two runs wrote different mixes";
  int channels = 0, rate = 0;
  const std::vector<float> samples = MixSamples(a.wav, channels, rate);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 48000);
  // Every frame's game time, 1/60 s at 48 kHz: 800 audio frames.
  const std::uint64_t frames = e2e::ReplayFrames(e2e::ReplayFile("infinity-seed1.input"));
  // The last factor is the two interleaved channels: 100 game frames make 160000 floats.
  EXPECT_EQ(samples.size(), frames * 800 * 2);
  float peak = 0;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f) << "the music is in the mix";
}

TEST(Mix, TheInfinityReplayWithANewBestNeverReachesFullScaleAndTheJingleStandsOut) {
  const MixRun run = RunInfinityReplay(true);
  int channels = 0, rate = 0;
  const std::vector<float> samples = MixSamples(run.wav, channels, rate);
  ASSERT_EQ(channels, 2);
  ASSERT_FALSE(samples.empty());
  float peak = 0;
  std::size_t atFullScale = 0;
  for (float v : samples) {
    peak = std::max(peak, std::fabs(v));
    if (std::fabs(v) >= 1.0f) ++atFullScale;
  }
  EXPECT_EQ(atFullScale, 0u);
  EXPECT_LT(peak, 0.9f) << "the limiter's ceiling is -1 dBFS";

  // The new best: the jingle on the second channel, over the Infinity music.
  double at = -1;
  std::istringstream lines(run.trace);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a line that isn't valid JSON gives a discarded value, which is_object
    // turns away.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("ev", "") == "audio" && j.value("clip", "") == "NewScore" &&
        j.value("channel", "") == "addition")
      at = j["t"].get<double>();
  }
  // Fails when no jingle was found, as at is then still -1, and also ensures a full second of mix
  // before it for the comparison below.
  ASSERT_GT(at, 1.0) << "the replay beats the best score";
  // The mean square of the samples in dB, which equals 20 * log10 of their RMS. Times become frame
  // numbers before they are doubled, so both ends fall on the first channel of a pair: 10 s at 48
  // kHz is index 960000.
  auto rms = [&](double from, double to) {
    const auto a = static_cast<std::size_t>(from * rate) * 2,
               b = std::min(samples.size(), static_cast<std::size_t>(to * rate) * 2);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return 10 * std::log10(sum / static_cast<double>(b - a));
  };
  const double music = rms(at - 1.0, at), withJingle = rms(at, at + 0.6);
  // 3 dB is about twice the mean power of the second just before the jingle.
  EXPECT_GT(withJingle - music, 3.0) << "the new-best jingle stands out of the music: music "
                                     << music << " dB, with the jingle " << withJingle << " dB";
}

}  // namespace
