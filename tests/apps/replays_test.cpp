// Shipped replays outside the tests: the attract mode and the run without a display.
#include "apps/tapclimb/Replays.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "apps/tapclimb/AttractMode.h"
#include "engine/render/ContactSheet.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::ScopedEnv;

class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST(ShippedReplays, EveryReplayNamesItsFramesAndAValidSaveRecord) {
  const auto files = tapclimb::ShippedReplays(TAPCLIMB_CONTENT);
  ASSERT_EQ(files.size(), 21u);
  EXPECT_EQ(files.front().filename(), "infinity-seed1.input");
  EXPECT_EQ(files.back().filename(), "level20.input");
  for (const auto& f : files) {
    tapclimb::Replay r;
    std::string error;
    ASSERT_TRUE(tapclimb::LoadReplay(f, r, error)) << error;
    EXPECT_GT(r.frames, 0u) << f;
    const auto record = nlohmann::json::parse(r.saveRecord, nullptr, false);
    EXPECT_TRUE(record.is_object() && record.contains("level") && record.contains("bestScore"))
        << f;
  }
}

TEST(ShippedReplays, AReplayPlaysWithoutAdsAndWithItsSaveInMemory) {
  tapclimb::Replay r;
  std::string error;
  ASSERT_TRUE(tapclimb::LoadReplay(fs::path(TAPCLIMB_CONTENT) / "Replays" / "infinity-seed1.input",
                                   r, error))
      << error;
  tapclimb::Options options;
  options.content = TAPCLIMB_CONTENT;
  options.adsFill = 1.0;  // what a window would have
  auto eng = tapclimb::MakeReplayEngine(options, r, true, error);
  ASSERT_TRUE(eng) << error;
  EXPECT_EQ(std::stod(eng->config().Setting("ads-fill")), 0.0);
  EXPECT_TRUE(eng->config().dataDir.empty());
  EXPECT_EQ(eng->prefs().GetString("Save", ""), r.saveRecord);
}

TEST(ShippedReplays, ABrokenReplayIsRefusedNamingTheFileAndTheProblem) {
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"# save: {}\n20 click PlayButton\n", "no \"# frames: N\" line"},
      {"# frames: 30\n20 click PlayButton\n", "no \"# save: RECORD\" line"},
      {"# frames: many\n# save: {}\n", "the frames line is not a number"},
      {"# frames: 30\n# save: {}\n20 jump\n", ":3:"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "broken.input", c.text);
    tapclimb::Replay r;
    std::string error;
    EXPECT_FALSE(tapclimb::LoadReplay(dir / "broken.input", r, error)) << c.text;
    EXPECT_NE(error.find("broken.input"), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST(ContactSheet, FramesGoRowByRowEachShrunkToTheAverageOfItsPixels) {
  auto solid = [](std::uint8_t v) {
    engine::Image img;
    img.width = 8;
    img.height = 4;
    img.rgba.assign(8 * 4 * 4, v);
    return img;
  };
  engine::Image half = solid(0);
  for (int y = 0; y < 4; ++y)  // white on even columns: every 2x2 block averages to mid-grey
    for (int x = 0; x < 8; x += 2)
      for (int c = 0; c < 3; ++c) half.rgba[static_cast<std::size_t>((y * 8 + x) * 4 + c)] = 254;
  const engine::Image sheet = engine::ContactSheet({solid(200), half, solid(10)}, 2, 2);
  // Two columns, two rows of 4x2 cells with a 4-pixel gutter.
  EXPECT_EQ(sheet.width, 4 + 2 * (4 + 4));
  EXPECT_EQ(sheet.height, 4 + 2 * (2 + 4));
  EXPECT_EQ(sheet.At(4, 4)[0], 200);
  EXPECT_EQ(sheet.At(4 + 8, 4)[0], 127);
  EXPECT_EQ(sheet.At(4, 4 + 6)[0], 10);
  EXPECT_EQ(sheet.At(4 + 8, 4 + 6)[0], 24) << "the empty cell is gutter";
  EXPECT_TRUE(engine::ContactSheet({}, 3, 2).empty());
}

// No display server at all, or a DISPLAY that names none that runs (SDL then
// fell back to its offscreen driver: the game ran invisibly, at full speed and
// without a word): the one-line message and the contact sheet instead.
TEST(NoDisplay, TheGamePlaysLevelOneHeadlessAndWritesAContactSheetHere) {
  for (const char* stale : {static_cast<const char*>(nullptr), ":97"}) {
    SCOPED_TRACE(stale ? "a stale DISPLAY" : "no DISPLAY");
    TempDir dir;
    ScopedEnv display("DISPLAY", stale), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    ScopedCwd cwd(dir.path());
    // --frames: were the game to run invisibly after all, it ends.
    const auto r =
        testing_support::RunTapclimb({"--data-dir", (dir / "data").string(), "--frames", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("tapclimb: no display", 0), 0u) << r.out;
    const fs::path sheet = dir / "tapclimb-contact-sheet.png";
    EXPECT_NE(r.out.find(sheet.string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level 1 completed"), std::string::npos) << r.out;
    EXPECT_GT(fs::file_size(sheet), 1000u);
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.json"))
        << "a replay must not touch the player's save";
  }
}

TEST(AttractMode, AKeyInTheWindowEndsTheDemoForTheMenu) {
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen"), audio("SDL_AUDIODRIVER", "dummy");
  tapclimb::Options options;
  options.content = TAPCLIMB_CONTENT;
  options.demo = true;
  std::atomic<bool> done{false};
  // A player's key, once the window is up: pushed from outside like a real one.
  std::thread player([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    while (!done) {
      if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
#if defined(__SANITIZE_ADDRESS__)
  // The offscreen video driver's own libraries keep a few allocations to the
  // end of the process; they are not ours to free.
  __lsan_disable();
#endif
  const tapclimb::AttractEnd end = tapclimb::RunAttractMode(options);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  done = true;
  player.join();
  EXPECT_EQ(end, tapclimb::AttractEnd::ToMenu);
}

}  // namespace
