/*
 * Checks how the game window gets its size and how that size survives between runs. Tables of
 * cases pin the fitting of a wanted size into the room on a display and the scale from points to
 * pixels. The file tests then write a settings.json into a temporary folder, load it, save over it
 * and load it again through a second object, while the log of a headless engine shows which
 * complaints were made.
 */
#include "engine/platform/WindowSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/WindowPlacement.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::WindowSize;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The smaller of the two room ratios scales both sides and fractions are dropped: 900x1600 into
// 600x2000 has the ratio 2/3, and 1066.67 becomes 1066. The lower limit outranks the room, so
// 50x60 still gives 90x160, as does a wanted width of 0.
TEST(WindowPlacement, AWindowThatDoesNotFitShrinksToTheLargestOfItsShapeThatDoes) {
  struct Case {
    WindowSize wanted, room, fitted;
  } cases[] = {
      {{540, 960}, {1920, 1032}, {540, 960}},   // fits: as asked
      {{540, 960}, {1366, 672}, {378, 672}},    // a 768-high laptop: 9:16 still
      {{540, 960}, {1024, 720}, {405, 720}},    //
      {{900, 1600}, {600, 2000}, {600, 1066}},  // too wide: the width decides
      {{1000, 500}, {800, 800}, {800, 400}},    // a resized, wide window keeps its shape
      {{540, 960}, {50, 60}, {90, 160}},        // never below the smallest window
      {{0, 960}, {1920, 1080}, {90, 160}},
  };
  for (const auto& c : cases) {
    const WindowSize got = engine::FitWindow(c.wanted, c.room);
    EXPECT_EQ(got, c.fitted) << c.wanted.width << "x" << c.wanted.height << " into " << c.room.width
                             << "x" << c.room.height << ": " << got.width << "x" << got.height;
  }
}

TEST(WindowPlacement, PointsToPixelsOnAHighDpiDisplay) {
  const auto twice = engine::PixelScale::Of({540, 960}, {1080, 1920});
  EXPECT_FLOAT_EQ(twice.x, 2.0f);
  EXPECT_FLOAT_EQ(twice.y, 2.0f);
  const auto same = engine::PixelScale::Of({540, 960}, {540, 960});
  EXPECT_FLOAT_EQ(same.x, 1.0f);
  // With a window size of 0 there is nothing to divide by, so the expected scale is 1.
  EXPECT_FLOAT_EQ(engine::PixelScale::Of({0, 0}, {10, 10}).x, 1.0f) << "no window yet";
}

struct Settings : ::testing::Test {
  // Must stay declared before file, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempDir data;
  std::filesystem::path file = data / "settings.json";
  std::string Log() const { return ReadFile(h.data / "tapclimb.log"); }
  testing_support::HeadlessEngine h;  // takes the log lines
};

TEST_F(Settings, ReadsWhatItWroteAndKeepsMembersItDoesNotKnow) {
  engine::WindowSettingsFile settings(data.path());
  EXPECT_EQ(settings.Load(), engine::WindowState{}) << "no file: a first run";
  WriteFile(file, R"({"scale": "later", "width": 600, "height": 1000})");
  const engine::WindowState loaded = settings.Load();
  EXPECT_EQ(loaded.size, (WindowSize{600, 1000}));
  EXPECT_FALSE(loaded.fullscreen);
  settings.Save({WindowSize{405, 720}, true});
  // A second object has to take the values from the disk, so state held in memory by the first
  // cannot satisfy the check.
  engine::WindowSettingsFile again(data.path());
  EXPECT_EQ(again.Load(), (engine::WindowState{WindowSize{405, 720}, true}));
  // The text searched for has a space after the colon, so this also depends on how the saved file
  // is laid out.
  EXPECT_NE(ReadFile(file).find(R"("scale": "later")"), std::string::npos) << ReadFile(file);
  EXPECT_TRUE(Log().empty()) << Log();
}

TEST_F(Settings, ABadFileOrValueIsNamedKeptAsideAndTheGoodValuesStillCount) {
  struct Case {
    const char* text;
    // Width and height count only as a pair: one bad or absent side drops the size, while a good
    // fullscreen value beside it is kept, and the other way round.
    engine::WindowState state;
    const char* message;
  } cases[] = {
      {"{\"width\": 600,", {}, "settings.json: not valid JSON"},
      {"[540, 960]", {}, "settings.json: not a JSON object"},
      {R"({"width": "wide", "height": 900, "fullscreen": true})",
       {{}, true},
       R"(settings.json: width: bad value "wide" (a whole number of points from 90 to 16384))"},
      {R"({"width": 600, "height": -4})", {}, "height: bad value -4"},
      {R"({"width": 600, "height": 1e9})", {}, "height: bad value 1000000000.0"},
      {R"({"width": 600, "height": 900, "fullscreen": "yes"})",
       {WindowSize{600, 900}, false},
       R"(fullscreen: bad value "yes" (true or false))"},
      {R"({"width": 600})", {}, "width and height go together"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets its own folder, so the copy kept aside by one case is not there when the next
    // one starts.
    TempDir dir;
    WriteFile(dir / "settings.json", c.text);
    engine::WindowSettingsFile settings(dir.path());
    EXPECT_EQ(settings.Load(), c.state);
    EXPECT_NE(Log().find(c.message), std::string::npos) << Log();
    EXPECT_NE(Log().find("kept aside as settings.json.corrupt"), std::string::npos) << Log();
    EXPECT_EQ(ReadFile(dir / "settings.json.corrupt"), c.text) << "nothing of it is lost";
    // Written again, the file holds the window's state; the copy stays.
    settings.Save({WindowSize{405, 720}, false});
    EXPECT_EQ(engine::WindowSettingsFile(dir.path()).Load(),
              (engine::WindowState{WindowSize{405, 720}, false}));
    EXPECT_EQ(ReadFile(dir / "settings.json.corrupt"), c.text);
  }
}

}  // namespace
