// The game's main flows on the real content, checked through the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/e2e/Runs.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;
using testing_support::WriteFile;

// Builds the list for --state-at with both ends included: 20 to 22 gives "20,21,22". When from is
// greater than to, the list is empty.
std::string Frames(std::uint64_t from, std::uint64_t to) {
  std::string out;
  for (std::uint64_t f = from; f <= to; ++f) {
    if (!out.empty()) out += ",";
    out += std::to_string(f);
  }
  return out;
}

TEST(LevelFlow, FreshDataFolderCompletesLevelOneAndSavesLevelTwo) {
  TempDir dir;
  const auto script = e2e::ReplayFile("level01.input");
  const e2e::Run run = e2e::RunGame(dir / "data", script, e2e::ReplayFrames(script));
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;

  ASSERT_EQ(run.Kind("broadcast", "LevelComplete").size(), 1u);
  // "Next" hands the way back to the menu over to the ball controller.
  const auto back = run.Kind("deliver", "GoMenu");
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.front()["from"], "LevelCompleteController");
  EXPECT_EQ(back.front()["to"], "BallController");
  const json end = run.LastState();
  EXPECT_TRUE(end["screens"]["menu"].get<bool>());
  EXPECT_EQ(end["levelNumber"], 2);
  const auto loads = run.Kind("load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads.back()["mode"], "level");
  EXPECT_EQ(loads.back()["level"], 2);
  // Compared as exact text, so key order and spacing count as well as the values.
  EXPECT_EQ(e2e::SavedRecord(dir / "data"), R"({"level":2,"bestScore":0})");
}

// Taps end at frame 44 and the ball is left to fall. The run has 720 frames, numbered from 0, so
// asking for states 20 to 719 covers everything from the first click on, whichever frame the death
// falls on.
TEST(DeathFlow, ARunThatStopsTappingFallsThenOffersThenEndsInTheMenu) {
  TempDir dir;
  WriteFile(dir / "stop.input", "20 click PlayButton\n30 tap-left\n44 tap-right\n");
  const e2e::Run run =
      e2e::RunGame(dir / "data", dir / "stop.input", 720, {"--state-at", Frames(20, 719)});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;

  // The death: the ball controller hands over to the shatter.
  std::vector<json> deaths;
  // EndGame is also delivered to other receivers, and again at game over, so only the delivery to
  // the shatter's controller marks the death.
  for (const auto& d : run.Kind("deliver", "EndGame"))
    if (d["to"] == "BallDestroyController") deaths.push_back(d);
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0]["phase"], 1);
  const std::uint64_t death = deaths[0]["frame"];
  // By falling: just before, the ball was below the bottom of the view.
  const json before = run.StateAt(death - 1);
  ASSERT_TRUE(before.is_object());
  // The view's lower edge is 4.5 below the camera: with the camera at 10, the ball must be under
  // 5.5. The state is taken one frame before the death, when the ball is still in play.
  EXPECT_LT(before["ball"][1].get<double>(), before["camera"].get<double>() - 4.5);

  // The offer one second of game time later.
  const auto offers = run.Kind("broadcast", "TryContinue");
  ASSERT_EQ(offers.size(), 1u);
  // Times come from the trace's own clock, so the machine's speed does not matter; a gap from
  // about 0.992 to 1.008 seconds passes.
  EXPECT_NEAR(offers[0]["t"].get<double>() - deaths[0]["t"].get<double>(), 1.0, 1.0 / 120);
  EXPECT_TRUE(run.StateAt(offers[0]["frame"])["screens"]["tryContinue"].get<bool>());

  // Game over: eight direct notifications in this order, from the shatter's controller.
  std::vector<std::pair<std::string, std::string>> gameOver;
  // Only deliveries after the offer's frame are kept, which leaves out those the same controller
  // sent earlier. The whole list is compared, so an extra, missing or reordered notification
  // fails.
  for (const auto& d : run.Kind("deliver"))
    if (d["from"] == "BallDestroyController" &&
        d["frame"].get<std::uint64_t>() > offers[0]["frame"].get<std::uint64_t>())
      gameOver.emplace_back(d["to"], d["name"]);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MenuController", "EndGame"},        {"LevelController", "EndGame"},
      {"CameraController", "EndGame"},      {"LevelConverter", "EndGame"},
      {"GameUIController", "EndGame"},      {"SaveController", "EndGame"},
      {"ApplicationController", "EndGame"}, {"AudioController", "GoMenu"}};
  EXPECT_EQ(gameOver, expected);
  const json end = run.LastState();
  EXPECT_TRUE(end["screens"]["menu"].get<bool>());
  EXPECT_FALSE(end["screens"]["tryContinue"].get<bool>());
  EXPECT_EQ(end["score"], 0);
  EXPECT_EQ(end["level"], 1);
}

TEST(MenuFlow, ModeButtonSwitchesInTheSameFrameAndTheSoundButtonToggles) {
  TempDir dir;
  WriteFile(dir / "menu.input",
            "20 click ModeButton\n60 click Volume\n100 click ModeButton\n140 click Volume\n");
  const e2e::Run run =
      e2e::RunGame(dir / "data", dir / "menu.input", 160, {"--state-at", "19,20,60,100,140"});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;

  struct Row {
    std::uint64_t frame;
    bool levelMode, volume, mute;
  };
  // Frame 19 is the state before the first click. The other rows are read on the very frame of a
  // click, so a change that shows one frame late fails. Volume and mute are opposites in every
  // row.
  const Row rows[] = {{19, true, true, false},
                      {20, false, true, false},
                      {60, false, false, true},
                      {100, true, false, true},
                      {140, true, true, false}};
  for (const Row& r : rows) {
    const json s = run.StateAt(r.frame);
    ASSERT_TRUE(s.is_object()) << "frame " << r.frame;
    EXPECT_EQ(s["levelMode"], r.levelMode) << "frame " << r.frame;
    EXPECT_EQ(s["volume"], r.volume) << "frame " << r.frame;
    EXPECT_EQ(s["mute"], r.mute) << "frame " << r.frame;
  }
  // Each switch announces the new mode and loads that mode's level; the switch sound
  // plays only while sound is on (frame 100 is muted, so nothing is played or traced).
  const auto infinity = run.Kind("broadcast", "SetInfinityMode");
  const auto level = run.Kind("broadcast", "SetLevelMode");
  ASSERT_EQ(infinity.size(), 1u);
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(infinity[0]["frame"], 20);
  EXPECT_EQ(level[0]["frame"], 100);
  std::vector<std::uint64_t> switchSounds, loads;
  for (const auto& a : run.Kind("audio"))
    if (a["channel"] == "addition" && a["clip"] == "Play") switchSounds.push_back(a["frame"]);
  // Loads at frame 0 belong to start-up and are left out, so only those caused by the two mode
  // clicks remain.
  for (const auto& l : run.Kind("load"))
    if (l["frame"].get<std::uint64_t>() > 0) loads.push_back(l["frame"]);
  EXPECT_EQ(switchSounds, (std::vector<std::uint64_t>{20}));
  EXPECT_EQ(loads, (std::vector<std::uint64_t>{20, 100}));
}

TEST(MenuFlow, TheRatingControlAsksForTheBuildsRatingPage) {
  const std::string address = TAPCLIMB_RATE_URL;
  ASSERT_FALSE(address.empty()) << "a desktop build has a rating page";
  TempDir dir;
  WriteFile(dir / "rate.input", "20 click RateButton\n");
  const e2e::Run run = e2e::RunGame(dir / "data", dir / "rate.input", 30);
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  // A headless run names the page without opening it.
  EXPECT_NE(run.process.err.find(address + ": not opened in a headless run"), std::string::npos)
      << run.process.err;
}

TEST(InfinityFlow, ReplayBeatsTheStoredBestOnceAndSavesItAtGameOver) {
  TempDir dir;
  const auto script = e2e::ReplayFile("infinity-seed1.input");
  const std::uint64_t frames = e2e::ReplayFrames(script);
  // Needed before frames - 1 below: with 0 the unsigned subtraction would wrap round and Frames
  // would build an enormous list.
  ASSERT_GT(frames, 0u);
  // The stored best of 30 is well under the score the replay reaches, so it is beaten early and
  // the score keeps rising; NewBestScore must still be broadcast just once.
  e2e::SeedSave(dir / "data", R"({"level":1,"bestScore":30})");
  // Every frame's state is traced, because the peak score is searched for over all of them and
  // each chunk load is matched with the state of its own frame.
  const e2e::Run run =
      e2e::RunGame(dir / "data", script, frames, {"--state-at", Frames(0, frames - 1)});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;

  int top = 0;
  double highestCheckpoint = 0;
  for (const auto& s : run.Kind("state")) {
    // The peak is kept because the run ends back in the menu, where the last state need not show
    // the score reached.
    top = std::max(top, s["score"].get<int>());
    // The checkpoint is not a number in every state, and get<double>() would throw on null.
    if (s["checkpoint"].is_number())
      highestCheckpoint = std::max(highestCheckpoint, s["checkpoint"].get<double>());
  }
  // The next check relies on integer division. For a top of 215, (215 - 10) / 50 is 4, so the
  // checkpoint is 4 * 50 + 50 = 250, which is 40 above the last mark passed, 210.
  EXPECT_GT(top, 200);
  // The checkpoint moves 40 above the score each time it passes 10, 60, 110, ...
  EXPECT_DOUBLE_EQ(highestCheckpoint, (top - 10) / 50 * 50 + 50.0);
  // Past the start, one chunk each time the score reaches a multiple of 40,
  // stacked 50 units above the one before.
  std::vector<int> chunkScores;
  for (const auto& l : run.Kind("load")) {
    // Chunks at offset 0 are the starting ones and do not count as streamed.
    if (l["mode"] != "infinity" || l["offset"].get<double>() == 0) continue;
    const json s = run.StateAt(l["frame"]);
    ASSERT_TRUE(s.is_object());
    // The current chunk is not in the list yet, hence the + 1: the first is expected at 50, the
    // second at 100.
    EXPECT_DOUBLE_EQ(l["offset"].get<double>(), 50.0 * static_cast<double>(chunkScores.size() + 1));
    chunkScores.push_back(s["score"]);
  }
  std::vector<int> expected;
  // The top score itself counts: 215 gives 40, 80, 120, 160 and 200, while exactly 240 would add a
  // sixth chunk.
  for (int score = 40; score <= top; score += 40) expected.push_back(score);
  EXPECT_EQ(chunkScores, expected);
  EXPECT_EQ(run.Kind("broadcast", "NewBestScore").size(), 1u);
  const json end = run.LastState();
  EXPECT_TRUE(end["screens"]["menu"].get<bool>());
  // The final best only has to be at least the peak seen in the states, but the saved record must
  // then hold exactly that best, with the seeded level 1 unchanged.
  EXPECT_GE(end["bestScore"].get<int>(), top);
  EXPECT_EQ(e2e::SavedRecord(dir / "data"),
            R"({"level":1,"bestScore":)" + std::to_string(end["bestScore"].get<int>()) + "}");
}

}  // namespace
