/*
 * Checks which addresses may leave the program and how they are handed to the desktop's opener. A
 * small shell script takes the opener's place and writes its arguments to a file, which the tests
 * wait for because the opener runs as a process of its own. Failures are read back from the trace
 * file of a headless engine, which therefore has to exist before an address is opened.
 */
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HeadlessEngine;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TraceErrors;
using testing_support::WriteFile;

TEST(UrlOpener, OnlyWebAndSoftwareCentreAddressesAreOpenable) {
  struct Case {
    const char* address;
    bool openable;
  };
  // The scheme is matched without regard to case and needs something after it. Blanks, tabs and
  // newlines are refused wherever they stand, even in front.
  const Case cases[] = {
      {"https://example.org/rate?id=1", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"appstream:org.tapclimb.TapClimb", true},
      {"AppStream:org.example.Game", true},
      {"", false},
      {"https://", false},
      {"appstream:", false},
      {"http:/example.org", false},
      {"ftp://example.org/rate", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"appstream:org.example.Game\t--help", false},
      {" https://example.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(engine::IsOpenableUrl(c.address), c.openable);
  }
}

// A stand-in for the desktop's opener that records its arguments, one a line,
// and exits with the status it is given.
fs::path FakeOpener(const TempDir& dir, int exitStatus) {
  const fs::path program = dir / "opener";
  // The arguments go to a temporary name first and are then moved into place. The rename happens
  // in one step, so a test polling for the file never reads half of it.
  WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                         (dir / "args").string() + ".tmp\"\nmv \"" + (dir / "args").string() +
                         ".tmp\" \"" + (dir / "args").string() + "\"\nexit " +
                         std::to_string(exitStatus) + "\n");
  chmod(program.c_str(), 0755);
  return program;
}

// The recorded arguments once the opener has run ("" after two seconds without).
std::string ArgumentsSeen(const TempDir& dir) {
  // 400 waits of 5 ms make the two seconds; the loop ends as soon as the file is there.
  for (int i = 0; i < 400 && !fs::exists(dir / "args"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(dir / "args") ? ReadFile(dir / "args") : "";
}

struct WithTrace {
  // Declared before the engine, whose configuration needs the path. Members are destroyed in
  // reverse, so the engine is gone before its folder is.
  TempDir dir;
  HeadlessEngine h{Config(dir / "trace.jsonl")};
  static engine::EngineConfig Config(const fs::path& trace) {
    engine::EngineConfig c;
    c.traceFile = trace.string();
    return c;
  }
  std::vector<std::string> Errors() const { return TraceErrors(dir / "trace.jsonl"); }
};

TEST(UrlOpener, TheAddressIsTheOpenersOnlyArgumentAndNothingInItIsInterpreted) {
  WithTrace t;
  TempDir dir;
  engine::UrlOpener opener(FakeOpener(dir, 0).string());
  // What a shell would split, substitute or chain arrives as it stands.
  const std::string address = "https://example.org/rate?a=1&b=$(id);touch${IFS}x|`id`";
  EXPECT_TRUE(opener.Open(address));
  // One line holding the whole address proves a single argument: a split would have given several
  // lines.
  EXPECT_EQ(ArgumentsSeen(dir), address + "\n");
  // The address contains a command that would create this file if a shell ever ran it.
  EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
  EXPECT_TRUE(t.Errors().empty());
}

TEST(UrlOpener, EachFailureIsOneLogLine) {
  struct Case {
    const char* what;
    const char* address;
    // Also the value expected from Open, which tells whether the program started, not whether it
    // succeeded: the case with exit status 3 still returns true.
    bool started;  // the opener program runs
    int exit;      // its exit status
    bool missing;  // the opener program does not exist
    const char* inTheLine;
  } cases[] = {
      {"refused scheme", "file:///etc/passwd", false, 0, false, "only http, https and appstream"},
      {"no opener", "https://example.org", false, 0, true, "cannot start"},
      {"opener fails", "appstream:org.example.Game", true, 3, false, "exit status 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithTrace t;
    TempDir dir;
    const fs::path program = c.missing ? dir / "no-such-opener" : FakeOpener(dir, c.exit);
    {
      engine::UrlOpener opener(program.string());
      const bool handed = opener.Open(c.address);
      EXPECT_EQ(handed, c.started);
      if (c.started) {
        EXPECT_EQ(ArgumentsSeen(dir), std::string(c.address) + "\n");
        // Collected (and reported) once it has ended.
        for (int i = 0; i < 400 && opener.Running() > 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Has to reach zero before the log is read, as the exit status is known only once the
        // process has ended.
        EXPECT_EQ(opener.Running(), 0u);
      } else {
        EXPECT_FALSE(fs::exists(dir / "args")) << "nothing started";
      }
    }
    const auto errors = t.Errors();
    // Exactly one, so a failure is neither lost nor reported twice.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(c.address), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.inTheLine), std::string::npos) << errors[0];
  }
}

TEST(UrlOpener, AHeadlessEngineOnlyLogsTheAddress) {
  WithTrace t;
  // False although the address is acceptable, because nothing was opened. The log line is not an
  // error, so the count below starts from zero.
  EXPECT_FALSE(t.h.engine->OpenUrl("https://example.org/rate"));
  EXPECT_TRUE(t.Errors().empty());
  EXPECT_NE(ReadFile(t.dir / "trace.jsonl").find("not opened in a headless run"),
            std::string::npos);
  EXPECT_FALSE(t.h.engine->OpenUrl("ftp://example.org"));
  EXPECT_EQ(t.Errors().size(), 1u) << "a refused address is an error, headless or not";
}

}  // namespace
