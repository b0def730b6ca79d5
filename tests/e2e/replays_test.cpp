// Every committed replay, run by the real game from the data folder it was
// written for, ends where it should.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/Runs.h"

namespace {

using testing_support::TempDir;

// Used both to seed the save and to check the one written, which is compared as text: field order
// and spacing matter. Level 3 gives {"level":3,"bestScore":0}.
std::string LevelRecord(int level) {
  return R"({"level":)" + std::to_string(level) + R"(,"bestScore":0})";
}

class LevelReplay : public ::testing::TestWithParam<int> {};

TEST_P(LevelReplay, CompletesTheLevelAndReturnsToTheMenuWithTheNextOne) {
  const int level = GetParam();
  char name[32];
  // Level 3 reads level03.input.
  std::snprintf(name, sizeof name, "level%02d.input", level);
  const auto script = e2e::ReplayFile(name);
  const std::uint64_t frames = e2e::ReplayFrames(script);
  ASSERT_GT(frames, 0u) << script << " has no frames line";
  TempDir dir;
  e2e::SeedSave(dir / "data", LevelRecord(level));

  const e2e::Run run = e2e::RunGame(dir / "data", script, frames);
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  EXPECT_EQ(run.Kind("broadcast", "LevelComplete").size(), 1u);
  EXPECT_TRUE(run.Kind("broadcast", "TryContinue").empty()) << "the ball died on the way";
  const auto end = run.LastState();
  // LastState must have found a state line before its fields are read below.
  ASSERT_TRUE(end.is_object());
  EXPECT_TRUE(end["screens"]["menu"].get<bool>());
  EXPECT_FALSE(end["screens"]["levelComplete"].get<bool>());
  EXPECT_EQ(end["level"], level + 1);
  // The level goes on counting while its displayed number starts again after 20: finishing level
  // 19 gives level 20 and number 20, finishing level 20 gives level 21 and number 1.
  EXPECT_EQ(end["levelNumber"], level % 20 + 1);
  EXPECT_EQ(e2e::SavedRecord(dir / "data"), LevelRecord(level + 1));
}

// The end of Range is excluded, so this covers levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Level%02d", info.param);
                           return std::string(name);
                         });

}  // namespace
