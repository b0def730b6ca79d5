// The whole game without a mouse: keys and controller buttons in input
// scripts, on the real content, checked through the trace.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/Runs.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;
using testing_support::WriteFile;

// A replay with its clicks and taps written as another device's presses.
std::string Rewritten(const std::filesystem::path& replay, const std::string& press,
                      const std::string& left, const std::string& right) {
  // A line's last word or words, swapped for another device's: FRAME EVENT.
  const std::pair<std::string, const std::string*> swaps[] = {{" click PlayButton", &press},
                                                              {" click Next", &press},
                                                              {" tap-left", &left},
                                                              {" tap-right", &right}};
  std::ifstream in(replay);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    for (const auto& [from, to] : swaps) {
      if (line.size() > from.size() && line.ends_with(from)) {
        line = line.substr(0, line.size() - from.size()) + " " + *to;
        break;
      }
    }
    out += line + "\n";
  }
  return out;
}

std::vector<std::uint64_t> FramesOf(const std::vector<json>& lines) {
  std::vector<std::uint64_t> out;
  for (const auto& l : lines) out.push_back(l["frame"]);
  return out;
}

// Level 1 from the menu to level complete and back: PLAY (also the first
// tap), the climb, and NEXT once it shows, with the focus moving to it.
TEST(KeyboardFlow, LevelOneByKeysOrByAControllerGivesTheSameRunAsByClicksAndTaps) {
  const auto replay = e2e::ReplayFile("level01.input");
  const std::uint64_t frames = e2e::ReplayFrames(replay);
  TempDir dir;
  const e2e::Run clicks = e2e::RunGame(dir / "clicks", replay, frames);
  ASSERT_EQ(clicks.process.exitCode, 0) << clicks.process.err;
  ASSERT_EQ(clicks.Kind("broadcast", "LevelComplete").size(), 1u);

  struct Device {
    const char* name;
    const char* press;
    const char* left;
    const char* right;
  } devices[] = {{"keys", "key Return", "key Left", "key Right"},
                 {"space bar", "key Space", "key Left", "key Right"},
                 {"controller", "pad A", "pad LeftShoulder", "pad DpadRight"}};
  for (const Device& d : devices) {
    SCOPED_TRACE(d.name);
    const auto script = dir / (std::string(d.name) + ".input");
    WriteFile(script, Rewritten(replay, d.press, d.left, d.right));
    const e2e::Run run = e2e::RunGame(dir / d.name, script, frames);
    ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
    ASSERT_EQ(run.trace.size(), clicks.trace.size());
    for (std::size_t i = 0; i < run.trace.size(); ++i)
      ASSERT_EQ(run.trace[i], clicks.trace[i]) << "first difference at trace line " << i + 1;
    EXPECT_EQ(e2e::SavedRecord(dir / d.name), R"({"level":2,"bestScore":0})");
  }
}

// A death, the offer and its ad by keys and controller, then the menu again
// with the focus on PLAY. B closes the ad but never the offer.
TEST(KeyboardFlow, DeathOfferAndItsAdThenPlayAgainFromTheMenu) {
  TempDir dir;
  WriteFile(dir / "death.input",
            "20 key Return\n30 key Left\n44 key Right\n"  // falls to its death at 176
            "250 pad B\n"                                 // the offer shows at 236: B does nothing
            "260 key Return\n"                            // its button: the ad
            "300 key Down\n305 pad A\n"                   // the close control, the only one
            "500 key Return\n");                          // PLAY again after game over at 440
  const e2e::Run run = e2e::RunGame(dir / "data", dir / "death.input", 520,
                                    {"--ads-fill", "1", "--ads-latency", "0.1"});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  EXPECT_EQ(FramesOf(run.Kind("broadcast", "TryContinue")), (std::vector<std::uint64_t>{236}));
  std::vector<std::uint64_t> shown, closed;
  for (const auto& ad : run.Kind("ad"))
    if (ad.value("kind", "") == "interstitial") {
      if (ad["what"] == "show") shown.push_back(ad["frame"]);
      if (ad["what"] == "closed") closed.push_back(ad["frame"]);
    }
  EXPECT_EQ(shown, (std::vector<std::uint64_t>{260}));
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{305}));
  std::vector<std::uint64_t> menuBack;
  for (const auto& d : run.Kind("deliver", "EndGame"))
    if (d["to"] == "MenuController") menuBack.push_back(d["frame"]);
  EXPECT_EQ(menuBack, (std::vector<std::uint64_t>{440})) << "the countdown alone ends the offer";
  EXPECT_EQ(FramesOf(run.Kind("broadcast", "StartGame")), (std::vector<std::uint64_t>{20, 500}));
}

TEST(KeyboardFlow, EscapeQuitsTheMenuAtOnceAndAClimbOnlyWhenPressedTwiceWithinTwoSeconds) {
  struct Case {
    const char* name;
    const char* script;
    std::uint64_t lastFrame;
    std::vector<std::string> escapes;  // "confirm" or "quit", in order
  } cases[] = {
      {"in the menu", "30 key Escape\n", 30, {"quit"}},
      {"twice in a climb",
       "20 key Return\n40 key Escape\n50 key Left\n159 key Escape\n",
       159,
       {"confirm", "quit"}},
      {"too far apart",
       "20 key Return\n40 key Escape\n50 key Left\n161 key Escape\n",
       239,
       {"confirm", "confirm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "escape.input", c.script);
    // A state line at the end of the last frame run.
    const e2e::Run run = e2e::RunGame(dir / "data", dir / "escape.input", 240, {"--state-at", "0"});
    ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
    std::vector<std::string> escapes;
    for (const auto& e : run.Kind("escape")) escapes.push_back(e["what"]);
    EXPECT_EQ(escapes, c.escapes);
    EXPECT_EQ(run.trace.back()["frame"], c.lastFrame) << "the last frame run";
    // The climb goes on while the question shows: the ball still takes presses.
    if (c.escapes.front() == "confirm") {
      EXPECT_FALSE(run.Kind("broadcast", "TapLeft").empty());
    }
  }
}

}  // namespace
