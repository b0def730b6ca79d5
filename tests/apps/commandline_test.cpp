/*
 * Runs the built game as a separate process and judges it from outside, by its exit code, its
 * stderr and the files it leaves behind. Exit code 2 stands for a command line or script that is
 * refused before play, 1 for a run that could not do what was asked, and 143 for one ended by
 * SIGTERM. Most of the tests share a fixture that gives each of them its own data folder and a
 * base argument list to extend. Where a game must still be running while the test acts, it is
 * started in the background and its trace file serves as the sign that it is up.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/TestSupport.h"

using testing_support::ReadFile;
using testing_support::RunTapclimb;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

TEST(CommandLine, HelpAndVersion) {
  auto help = RunTapclimb({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* flag : {"--headless", "--dt", "--frames", "--seed", "--data-dir", "--content",
                           "--scene", "--input", "--trace", "--trace-drawn", "--audio-out",
                           "--size", "--screenshot", "--ads-fill", "--ads-latency"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
  // Each value is named for what it holds, not by its type.
  for (const char* usage : {"--dt SECONDS", "--frames N", "--size WxH", "--screenshot FRAME:FILE",
                            "--state-at F[,F...]", "--ads-fill P"})
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
  // The placeholder TEXT would mean that some option still shows its type in place of a name of
  // its own.
  EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << help.out;
  auto version = RunTapclimb({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(version.out.rfind("tapclimb ", 0), 0u) << version.out;
}

// Each row must exit 2 and quote the flag with the value as it was typed. The later rows are
// combinations that do not fit together, where each flag would be fine alone.
TEST(CommandLine, BadValuesExitTwoNamingTheFlagAndTheValue) {
  // Some rows sit at a limit: --dt must be above 0, --ads-fill may not pass 1, and hexadecimal is
  // no frame count. For a list such as 1,x only the bad entry x is quoted.
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{"--headless", "--frames", "ten"}, "--frames: bad value \"ten\""},
      {{"--headless", "--frames", "-3"}, "--frames: bad value \"-3\""},
      {{"--headless", "--frames", "0x10"}, "--frames: bad value \"0x10\""},
      {{"--headless", "--frames", "5", "--state-at", "1,x"}, "--state-at: bad value \"x\""},
      {{"--headless", "--frames", "5", "--analytics-deps", "maybe"},
       "--analytics-deps: bad value \"maybe\""},
      {{"--headless", "--frames", "5", "--dt", "0"}, "--dt: bad value \"0\""},
      {{"--headless", "--frames", "5", "--dt", "fast"}, "--dt: bad value \"fast\""},
      {{"--headless", "--frames", "5", "--seed", "x1"}, "--seed: bad value \"x1\""},
      {{"--headless", "--frames", "5", "--size", "540by960"}, "--size: bad value \"540by960\""},
      {{"--headless", "--frames", "5", "--size", "4x4"}, "--size: bad value \"4x4\""},
      {{"--headless", "--frames", "5", "--screenshot", "frame.png"},
       "--screenshot: bad value \"frame.png\""},
      {{"--headless", "--frames", "5", "--ads-fill", "1.5"}, "--ads-fill: bad value \"1.5\""},
      {{"--headless", "--frames", "5", "--ads-fill", "half"}, "--ads-fill: bad value \"half\""},
      {{"--headless", "--frames", "5", "--ads-latency", "-1"}, "--ads-latency: bad value \"-1\""},
      {{"--headless"}, "--headless needs --frames"},
      {{"--headless", "--frames", "5", "--demo"}, "--demo plays in a window"},
      {{"--audio-out", "mix.wav"}, "--audio-out needs --headless"},
      {{"--headless", "--frames", "1", "--bogus"}, "--bogus"},
  };
  for (const auto& c : cases) {
    auto r = RunTapclimb(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.fragment;
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
  }
}

// gtest builds a new fixture for every test, so both folders start out empty. The data folder also
// holds the input scripts and traces that the tests write.
struct HeadlessRun : ::testing::Test {
  TempDir data;
  TempDir content;
  // The shortest valid headless command line, which tests extend with their own flags. Naming a
  // data folder keeps the run away from the player's real save and from other games that are
  // running.
  std::vector<std::string> Base(int frames) {
    return {"--headless", "--frames", std::to_string(frames), "--data-dir", data.path().string()};
  }
};

TEST_F(HeadlessRun, RunsTheGivenFramesAndExitsZero) {
  auto args = Base(5);
  args.insert(args.end(), {"--trace", (data / "t.jsonl").string()});
  auto r = RunTapclimb(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(data / "tapclimb.log"))
      << "with --data-dir, the log is there";
}

// Not part of the fixture, because its base arguments pass --data-dir, and the default folders
// apply only without it.
TEST(DefaultFolders, TheLogGoesUnderXdgStateHomeAndTheSaveUnderXdgDataHome) {
  TempDir home;
  const auto data = home / "data", state = home / "state";
  // This test's own process: the game inherits the environment.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  // With no --scene the run begins in the loading scene, so it needs enough frames for the main
  // scene to load and save.
  auto r = RunTapclimb({"--headless", "--frames", "120"});  // the main scene saves
  // Cleared at once, before the checks, so that programs started by later tests in this process do
  // not inherit these folders.
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(data / "tapclimb" / "prefs.json"));
  EXPECT_TRUE(std::filesystem::exists(state / "tapclimb" / "tapclimb.log"));
  EXPECT_FALSE(std::filesystem::exists(data / "tapclimb" / "tapclimb.log"));
}

TEST_F(HeadlessRun, AFirstSceneThatCannotLoadExitsOneNamingTheFile) {
  // The JSON is valid and only the component type is unknown, so the error has to come from
  // building the scene. The content folder holds nothing else.
  WriteFile(content / "Scenes/Broken.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  auto args = Base(5);
  args.insert(args.end(), {"--content", content.path().string(), "--scene", "Broken"});
  auto r = RunTapclimb(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Broken.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("unknown component type \"Nope\""), std::string::npos) << r.err;

  // Built anew, since the first list already ends in --scene Broken.
  args = Base(5);
  args.insert(args.end(), {"--content", content.path().string(), "--scene", "Nowhere"});
  r = RunTapclimb(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Nowhere.json"), std::string::npos) << r.err;
}

// The exit codes differ because the faults show at different times: a script that does not parse
// is refused before play, while a missing button is known only when its frame comes.
TEST_F(HeadlessRun, MalformedInputScriptExitsTwoAndAMissingClickTargetExitsOne) {
  WriteFile(data / "bad.input", "0 tap-left\nzero tap-right\n");
  auto args = Base(5);
  args.insert(args.end(), {"--input", (data / "bad.input").string()});
  auto r = RunTapclimb(args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bad.input:2:"), std::string::npos) << r.err;

  WriteFile(data / "click.input", "# wait\n2 click NoSuchButton\n");
  args = Base(5);
  args.insert(args.end(), {"--input", (data / "click.input").string()});
  r = RunTapclimb(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("click.input:2:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NoSuchButton"), std::string::npos) << r.err;
}

// SIGTERM ended the process on the spot; it now quits through the engine's quit
// path (which keeps the progress) and exits with the shell's code for it.
TEST_F(HeadlessRun, SigtermQuitsThroughTheQuitPath) {
  // So many frames that the run cannot end by itself while the test waits; only the signal stops
  // it.
  auto args = Base(100000000);
  args.insert(args.end(), {"--scene", "MainScene", "--trace", (data / "t.jsonl").string()});
  testing_support::BackgroundProgram game(TAPCLIMB_BINARY, args);
  // The trace file is the sign that startup has got far enough. A signal sent earlier could arrive
  // before the game is ready to handle it and end the process directly.
  ASSERT_TRUE(testing_support::WaitForFile(data / "t.jsonl"));
  game.Signal(SIGTERM);
  const auto r = game.Wait();
  EXPECT_FALSE(r.signalled) << "ended by the signal itself";
  // By the shell's rule this is 128 plus the signal number, and SIGTERM is 15.
  EXPECT_EQ(r.exitCode, 143) << r.err;
  EXPECT_NE(r.err.find("SIGTERM: the game quits"), std::string::npos) << r.err;
}

// Every output that was asked for is written or the exit code says it was not;
// a request that can never be met stops the run before frame 0 (exit 2, naming
// the flag). All of these were accepted with exit 0.
TEST_F(HeadlessRun, OutputsAreWrittenOrTheExitCodeSaysWhichWasNot) {
  // A regular file used as if it were a folder makes every path below it impossible to create,
  // whatever rights the user running the test has.
  WriteFile(data / "a-file", "not a folder");
  const std::string inside = (data / "a-file" / "x").string();  // no file can be made there
  // Escape at frame 2 ends the run early, so the screenshot asked for at frame 4 never gets its
  // frame.
  WriteFile(data / "escape.input", "2 key Escape\n");
  // Two rows need their background: /dev/full opens normally but fails each write as a full disk
  // would, so the error appears only after opening; and frame 6 is refused up front, since six
  // frames are numbered 0 to 5.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::vector<std::string> fragments;  // in stderr
    std::vector<std::string> written;    // files under data
  } cases[] = {
      {"two screenshots of one frame",
       {"--screenshot", "3:" + (data / "one.png").string(), "--screenshot",
        "3:" + (data / "two.png").string()},
       0,
       {},
       {"one.png", "two.png"}},
      {"a screenshot at the last frame's end",
       {"--screenshot", "6:" + (data / "late.png").string()},
       2,
       {"--screenshot: frame 6 never comes: --frames 6 runs frames 0 to 5"},
       {}},
      {"a folder as input", {"--input", data.path().string()}, 2, {"--input: ", "is a folder"}, {}},
      {"an unwritable screenshot",
       {"--screenshot", "2:" + inside + ".png"},
       1,
       {inside + ".png: cannot write the screenshot", "not written: " + inside + ".png"},
       {}},
      {"an unwritable trace",
       {"--trace", inside + ".jsonl"},
       1,
       {"not written: " + inside + ".jsonl"},
       {}},
      {"a trace on a full disk", {"--trace", "/dev/full"}, 1, {"not written: /dev/full"}, {}},
      {"a screenshot the run quits before",
       {"--input", (data / "escape.input").string(), "--screenshot",
        "4:" + (data / "never.png").string()},
       1,
       {"not written: " + (data / "never.png").string() + " (the run ended before frame 4)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame numbers in the table depend on this 6; another count would change which
    // screenshots can be met.
    auto args = Base(6);
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunTapclimb(args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    for (const std::string& f : c.fragments)
      EXPECT_NE(r.err.find(f), std::string::npos) << f << "\n" << r.err;
    // The size limit rules out a file that was created but left empty or nearly so. A missing file
    // makes file_size throw, which fails the test too.
    for (const std::string& f : c.written)
      EXPECT_GT(std::filesystem::file_size(data / f), 100u) << f;
  }
}

// One game per data folder: a second game on the same folder would lose the
// other's best score; it says so in one line and exits 1. Games with their own
// folders are unaffected.
TEST_F(HeadlessRun, ASecondGameOnTheSameDataFolderExitsOne) {
  auto args = Base(100000000);
  args.insert(args.end(), {"--trace", (data / "t.jsonl").string()});
  testing_support::BackgroundProgram first(TAPCLIMB_BINARY, args);
  // The second game may start only once the first has claimed the folder, and the trace file shows
  // that it is up.
  ASSERT_TRUE(testing_support::WaitForFile(data / "t.jsonl"));
  const auto second = RunTapclimb(Base(5));
  EXPECT_EQ(second.exitCode, 1) << second.err;
  // Compared whole rather than searched, so any further line on stderr fails the test.
  EXPECT_EQ(second.err, "tapclimb: another game is running on the data folder " +
                            data.path().string() +
                            "; close it first, or pass --data-dir to play with another folder\n");
  // Runs while the first game is still going, which shows that the claim is on the folder and not
  // on the program.
  TempDir other;
  const auto elsewhere =
      RunTapclimb({"--headless", "--frames", "5", "--data-dir", other.path().string()});
  EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait().exitCode, 143);
  // Wait() has returned, so the first process is gone. A claim that outlived it would turn this
  // run away as well.
  const auto afterwards = RunTapclimb(Base(5));
  EXPECT_EQ(afterwards.exitCode, 0) << "the folder is free again: " << afterwards.err;
}

TEST_F(HeadlessRun, TwoIdenticalRunsWriteIdenticalTraces) {
  // The main scene straight away, and the default loading scene, whose background
  // load of the main scene follows the frame clock.
  WriteFile(data / "taps.input", "3 tap-left\n10 tap-right\n30 key Right\n45 press 100 200\n");
  WriteFile(data / "late.input", "100 tap-left\n110 tap-right\n");
  // The taps of the second row come at frames 100 and 110 because that run begins in the loading
  // scene and reaches the main scene later.
  struct Case {
    std::vector<std::string> scene;
    const char* input;
    const char* frames;
  } cases[] = {{{"--scene", "MainScene"}, "taps.input", "120"}, {{}, "late.input", "150"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
      // A new data folder for each run: with a shared one, the second run would start from what
      // the first had saved and could differ for that reason alone.
      TempDir runData;
      const std::string trace = (runData / "trace.jsonl").string();
      std::vector<std::string> args = {"--headless", "--frames", c.frames, "--seed", "9"};
      args.insert(args.end(), {"--data-dir", runData.path().string(), "--trace", trace});
      args.insert(args.end(), {"--input", (data / c.input).string()});
      args.insert(args.end(), c.scene.begin(), c.scene.end());
      auto r = RunTapclimb(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      // Read inside the loop, as runData, whose folder holds the trace, lasts for only one pass.
      traces[i] = ReadFile(trace);
    }
    EXPECT_EQ(traces[0], traces[1]);
    // Two empty or cut-short traces would also be equal, so one of them must show that a level was
    // loaded.
    EXPECT_NE(traces[0].find("\"ev\":\"load\""), std::string::npos)
        << "the main scene started and loaded its level";
  }
}

}  // namespace

namespace {

// The engine demo scene exercises every backend: its button is found and pressed by a
// script, and a screenshot of it is written.
TEST(DemoScene, RunsHeadlessWithAScriptedClickAndAScreenshot) {
  TempDir data;
  // The events are spaced to fit one run: the click at frame 30, the tap at 60 and the screenshot
  // at 80, all before the run ends after 90 frames.
  WriteFile(data / "click.input", "30 click DropButton\n60 tap-left\n");
  const std::string shot = (data / "demo.png").string();
  auto r = RunTapclimb({"--headless", "--frames", "90", "--scene", "Demo", "--data-dir",
                        data.path().string(), "--input", (data / "click.input").string(),
                        "--screenshot", "80:" + shot});
  // This covers the click as well, because a script that names a missing button makes the game
  // exit with 1.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A PNG file begins with one non-text byte followed by the letters PNG, so the comparison starts
  // at the second byte.
  EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
}

}  // namespace
