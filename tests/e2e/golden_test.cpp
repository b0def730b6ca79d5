// The full traces of two long replays, with the game's state every ten frames,
// against the committed golden copies: any change to what the game logic reads
// or does shows here as the first line that differs. A deliberate change records
// them again: TAPCLIMB_RECORD_GOLDEN=1 ctest -R GoldenTrace, then say why in the
// commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/Runs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// This is the step of the --state-at list, so the golden copies hold state lines at this spacing.
// A different value makes every recorded trace differ until they are recorded again.
constexpr std::uint64_t kStateEvery = 10;

// Gives the text after the first "# save: " prefix, which is 8 characters long, and an empty
// string when the script has no such line. SeedSave gets it unchanged.
std::string SaveLine(const fs::path& script) {
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# save: ", 0) == 0) return line.substr(8);
  return {};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class GoldenTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTrace, MatchesTheCommittedTraceLineForLine) {
  const std::string name = GetParam();
  const fs::path script = e2e::ReplayFile(name + ".input");
  const fs::path golden = fs::path(TAPCLIMB_REPLAYS) / "golden" / (name + ".trace");
  const std::uint64_t frames = e2e::ReplayFrames(script);
  ASSERT_GT(frames, 0u) << script << " has no frames line";

  TempDir dir;
  e2e::SeedSave(dir / "data", SaveLine(script));
  std::string stateAt;
  // Frames count from 0, so the last one is frames - 1: a replay of 25 frames asks for "0,10,20".
  for (std::uint64_t f = 0; f < frames; f += kStateEvery) {
    if (!stateAt.empty()) stateAt += ",";
    stateAt += std::to_string(f);
  }
  const fs::path trace = dir / "trace.jsonl";
  const auto result = testing_support::RunTapclimb(
      {"--headless", "--scene", "MainScene", "--seed", "1", "--frames", std::to_string(frames),
       "--input", script.string(), "--data-dir", (dir / "data").string(), "--trace", trace.string(),
       "--state-at", stateAt});
  // This comes before the recording branch, so a run that fails never replaces a golden copy.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string actual = testing_support::ReadFile(trace);

  // Only the variable's presence counts, so even TAPCLIMB_RECORD_GOLDEN=0 records. GTEST_SKIP
  // returns from the test, so a recording run compares nothing.
  if (std::getenv("TAPCLIMB_RECORD_GOLDEN")) {
    testing_support::WriteFile(golden, actual);
    GTEST_SKIP() << "recorded " << golden;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; record it (see the top of this file)";
  const auto want = Lines(testing_support::ReadFile(golden));
  const auto got = Lines(actual);
  // The shared lines are compared before the lengths, so that a change which also adds or drops
  // lines is reported where it begins. The ASSERT stops at that line, and i + 1 counts from one as
  // editors do.
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << golden << ":" << i + 1 << " is the first line that differs";
  ASSERT_EQ(got.size(), want.size()) << golden << ": the traces differ in length";
}

INSTANTIATE_TEST_SUITE_P(Replays, GoldenTrace, ::testing::Values("level20", "infinity-seed1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "infinity-seed1" becomes "infinity_seed1".
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
