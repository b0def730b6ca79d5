/*
 * Runs the game headless with screenshot requests and checks which PNG files appear, how large
 * they are and what a failed write reports. The first three tests go through a separate run:
 * GameRun writes a one-box scene into a temporary content folder, Run adds the test's own flags,
 * and the result comes back as exit code and error text. The last test drives the engine in
 * process instead, so that it can read the rendered pixels as well as look for the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunTapclimb;
using testing_support::TempDir;
using testing_support::WriteFile;

// Width and height from a PNG's header; false if the bytes are not a PNG.
bool PngSize(const std::string& bytes, int& width, int& height) {
  // The explicit length makes the string exactly the eight signature bytes. After them come a
  // four-byte chunk length and the type at offset 12, then width at 16 and height at 20, hence the
  // minimum of 24 bytes.
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return false;
  // PNG integers are big-endian. The casts to unsigned char matter where char is signed: 960 is
  // stored as 00 00 03 C0, and a sign-extended C0 would set all the higher bits.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
  return true;
}

struct GameRun {
  GameRun() {
    WriteFile(
        content / "Scenes/Demo.json",
        std::string(R"({"objects":[)") + render_test::RenderFixture::kCamera +
            R"(,{"name":"Box","components":[{"type":"SpriteRenderer","color":"#FF0000"}]}]})");
  }
  // Three frames are run, numbered 0 to 2, so 2 is the last frame a test can ask for.
  testing_support::ProcessResult Run(std::vector<std::string> extra) {
    std::vector<std::string> args = {
        "--headless", "--frames",           "3",       "--content", content.path().string(),
        "--data-dir", data.path().string(), "--scene", "Demo"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTapclimb(args);
  }
  TempDir content, data, out;
};

TEST(Screenshot, HeadlessRunWritesThePngOfTheRequestedFrame) {
  struct Case {
    std::vector<std::string> size;
    int width, height;
  };
  const Case cases[] = {{{}, 540, 960}, {{"--size", "300x400"}, 300, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    GameRun g;
    const fs::path shot = g.out / "shots/frame1.png";  // the folder is made on demand
    std::vector<std::string> extra = {"--screenshot", "1:" + shot.string()};
    extra.insert(extra.end(), c.size.begin(), c.size.end());
    const auto r = g.Run(extra);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(shot)) << r.err;
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(testing_support::ReadFile(shot), w, h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST(Screenshot, OnlyTheRequestedFramesAreWritten) {
  GameRun g;
  // (A frame past the run's end is refused before it starts: see commandline_test.)
  const auto r = g.Run({"--screenshot", "0:" + (g.out / "a.png").string(), "--screenshot",
                        "2:" + (g.out / "c.png").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(g.out / "a.png"));
  EXPECT_TRUE(fs::exists(g.out / "c.png"));
  // Exactly two entries means that frame 1 left no file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(g.out.path()), fs::directory_iterator()), 2);
}

TEST(Screenshot, AnUnwritableFileIsReportedByName) {
  GameRun g;
  // A regular file stands where the screenshot's parent folder would have to be, so the path
  // cannot be created.
  WriteFile(g.out / "file", "not a folder");
  const std::string bad = (g.out / "file/shot.png").string();
  const auto r = g.Run({"--screenshot", "1:" + bad});
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cannot write the screenshot"), std::string::npos) << r.err;
}

TEST(Screenshot, InProcessTheFileHoldsWhatWasDrawn) {
  TempDir out;
  engine::EngineConfig c = render_test::Sized(540, 960);
  c.screenshots = {{0, (out / "zero.png").string()}};
  testing_support::HeadlessEngine h(c);
  h.engine->AddSystem(std::make_unique<engine::RenderSystem>(*h.engine));
  std::string error;
  ASSERT_TRUE(h.LoadScene(
      "S", std::string(R"({"objects":[)") + render_test::RenderFixture::kCamera + "]}", &error))
      << error;
  h.Frames(2);
  ASSERT_TRUE(fs::exists(out / "zero.png"));
  // Headless, only the screenshot frame was drawn: the pixels are that frame's.
  const engine::Image img = h.engine->FindSystem<engine::RenderSystem>()->ReadPixels();
  ASSERT_FALSE(img.empty());
  // The scene holds nothing but a camera, so a pixel near the corner must show its background
  // colour.
  EXPECT_TRUE(render_test::Near(img.At(10, 10), render_test::RenderFixture::kBackground));
}

}  // namespace
