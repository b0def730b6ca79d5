#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

TEST(Preferences, SetCommitsAndAReopenedStoreReadsItBack) {
  TempDir dir;
  {
    engine::PreferenceStore store;
    store.Open(dir.path());
    EXPECT_FALSE(store.HasKey("Save"));
    EXPECT_TRUE(store.SetString("Save", R"({"level":2,"bestScore":0})"));
    EXPECT_TRUE(store.SetString("Other", "x"));
  }
  const auto doc = nlohmann::json::parse(ReadFile(dir / "prefs.json"));
  EXPECT_EQ(doc["Save"], R"({"level":2,"bestScore":0})");
  engine::PreferenceStore again;
  again.Open(dir.path());
  EXPECT_EQ(again.GetString("Save"), std::optional<std::string>(R"({"level":2,"bestScore":0})"));
  EXPECT_EQ(again.GetString("Missing", "fallback"), "fallback");
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp")) << "no temporary file is left behind";
}

TEST(Preferences, UnreadableFilesAreKeptAsideNeverOverwrittenAndTheStoreStartsEmpty) {
  const char* bad[] = {"{not json", R"(["a", "b"])", R"({"Save": 3})", ""};
  for (const char* text : bad) {
    TempDir dir;
    WriteFile(dir / "prefs.json", text);
    WriteFile(dir / "prefs.json.corrupt", "an earlier corrupt file");
    engine::PreferenceStore store;
    store.Open(dir.path());
    EXPECT_FALSE(store.HasKey("Save")) << text;
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt"), "an earlier corrupt file")
        << "never overwritten";
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt.1"), text) << "kept aside under a new name";
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    EXPECT_TRUE(store.SetString("k", "v"));
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt.1"), text) << "a later write leaves it alone";
  }
}

// What the engine logged while it opened a data folder (its preference store).
std::vector<std::string> OpenErrors(const fs::path& data) {
  TempDir traces;
  const fs::path trace = traces / "trace.jsonl";
  {
    engine::EngineConfig config;
    config.dataDir = data;
    config.traceFile = trace.string();
    config.quietLog = true;
    engine::Engine eng(config);
  }
  return testing_support::TraceErrors(trace);
}

// Not a preference file at all: a FIFO (it hung the start), a link to a device
// (it aborted it), a folder, and a file over the 1 MB limit, even a valid one.
// Each is kept aside untouched, named in one error, and the store starts empty.
TEST(Preferences, WhatIsNoPreferenceFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::string save = R"({"level":9,"bestScore":90})";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* problem;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "is a FIFO (named pipe), not a preference file"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a device, not a preference file"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "x"); },
       "is a folder, not a preference file"},
      {"a valid file over 1 MB",
       [&](const fs::path& p) {
         WriteFile(p, nlohmann::json({{"Save", save}, {"pad", std::string(1 << 20, 'x')}}).dump());
       },
       "more than the 1 MB a preference file may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.json";
    c.make(file);
    const fs::file_type type = fs::symlink_status(file).type();
    const std::vector<std::string> errors = OpenErrors(dir.path());
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(file.string() + ": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("prefs.json.corrupt"), std::string::npos) << errors[0];
    EXPECT_EQ(fs::symlink_status(dir / "prefs.json.corrupt").type(), type) << "kept as it was";
    engine::PreferenceStore store;
    store.Open(dir.path());
    EXPECT_FALSE(store.HasKey("Save"));
    EXPECT_TRUE(store.SetString("Save", save)) << "a fresh file is written";
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["Save"], save);
  }
}

// 30 MB of "[" under a memory limit aborted the start with std::bad_alloc and
// left the file in place, so every later start aborted too.
TEST(Preferences, AHugeFileIsRefusedWithinBoundedMemory) {
  if (testing_support::UnderSanitizer()) GTEST_SKIP() << "an address-space limit breaks sanitizers";
  TempDir dir;
  WriteFile(dir / "prefs.json", std::string(30 << 20, '['));
  const auto r = testing_support::RunInChild(
      [&] {
        engine::PreferenceStore store;
        store.Open(dir.path());
        return store.HasKey("Save") ? 1 : 0;
      },
      {.addressSpaceBytes = 1ull << 30});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "prefs.json"));
  EXPECT_EQ(fs::file_size(dir / "prefs.json.corrupt"), 30u << 20) << "kept aside whole";
}

// A file the player cannot read (permissions, an I/O error) is no broken file:
// it may hold all their progress. It stays where it is, the reason is said
// once, and the game plays on without writing over it.
TEST(Preferences, AFileThatCannotBeReadIsLeftInPlaceAndNothingIsSaved) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);  // the unprivileged child may write here
  const fs::path file = dir / "prefs.json";
  const std::string text = R"({"Save":"{\"level\":12,\"bestScore\":345}"})";
  WriteFile(file, text);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  const auto r = testing_support::RunInChild(
      [&] {
        engine::PreferenceStore store;
        store.Open(dir.path());
        if (store.HasKey("Save")) return 1;
        if (store.SetString("Save", R"({"level":1,"bestScore":0})")) return 2;
        if (store.SetString("Other", "x")) return 3;
        return store.GetString("Other") == std::optional<std::string>("x") ? 0 : 4;
      },
      {.unprivileged = true});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(file), text) << "the file is left as it was";
  EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt"));
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
  EXPECT_NE(r.err.find(file.string() + ": cannot open the preference file: Permission denied"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error:", r.err.find("error:") + 1), std::string::npos)
      << "said once: " << r.err;
}

// One member of the wrong type used to throw the whole file away, valid Save
// included: the good entries stay, the file is kept aside as it was.
TEST(Preferences, ABadEntryBesideGoodOnesIsKeptAsideAndTheGoodOnesStay) {
  TempDir dir;
  const fs::path file = dir / "prefs.json";
  const std::string save = R"({"level":12,"bestScore":345})";
  const std::string text =
      nlohmann::json({{"Save", save}, {"volume", 3}, {"Other", "x"}, {"list", {1, 2}}}).dump();
  WriteFile(file, text);
  const std::vector<std::string> errors = OpenErrors(dir.path());
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_NE(errors[0].find(file.string() + ": "), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\"volume\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\"list\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("prefs.json.corrupt"), std::string::npos) << errors[0];
  EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt"), text) << "kept aside byte for byte";
  engine::PreferenceStore store;
  store.Open(dir.path());
  EXPECT_EQ(store.GetString("Save"), std::optional<std::string>(save));
  EXPECT_EQ(store.GetString("Other"), std::optional<std::string>("x"));
  EXPECT_FALSE(store.HasKey("volume"));
  EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt.1")) << "kept aside once, not at every start";
}

TEST(Preferences, AFailedCommitKeepsThePreviousFile) {
  TempDir dir;
  engine::PreferenceStore store;
  store.Open(dir.path());
  ASSERT_TRUE(store.SetString("Save", "old"));
  // A directory where the temporary file must go makes the write fail.
  fs::create_directories(dir / "prefs.json.tmp");
  EXPECT_FALSE(store.SetString("Save", "new"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "prefs.json"))["Save"], "old");
}

// The message of a failed commit gives the reason of the call that failed, not
// whatever errno held before it (here the rename over a folder fails, after
// the temporary file was written without a fault).
TEST(Preferences, AFailedCommitNamesTheReasonOfTheCallThatFailed) {
  TempDir dir, traces;
  const fs::path trace = traces / "trace.jsonl";
  engine::EngineConfig config;
  config.dataDir = dir.path();
  config.traceFile = trace.string();
  config.quietLog = true;
  engine::Engine eng(config);
  fs::create_directories(dir / "prefs.json" / "in the way");
  errno = ENOTTY;  // left over from some earlier call
  EXPECT_FALSE(eng.prefs().SetString("Save", "new"));
  const std::vector<std::string> errors = testing_support::TraceErrors(trace);
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_NE(errors[0].find((dir / "prefs.json").string() +
                           ": cannot be replaced: " + std::strerror(EISDIR)),
            std::string::npos)
      << errors[0];
  EXPECT_EQ(errors[0].find(std::strerror(ENOTTY)), std::string::npos) << errors[0];
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

// A writer killed at random moments always leaves a readable file holding one of
// the values it committed.
TEST(Preferences, KilledWhileWritingLeavesTheOldOrTheNewValue) {
  TempDir dir;
  {
    engine::PreferenceStore seed;
    seed.Open(dir.path());
    seed.SetString("Save", "v0");
  }
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delay(200, 20000);
  for (int round = 0; round < 40; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::PreferenceStore store;
      store.Open(dir.path());
      const long start = std::stol(store.GetString("Save", "v0").substr(1));
      for (long i = start + 1;; ++i) {
        std::string value = "v";  // (built in two steps: g++ 12 warns falsely on "v" + s)
        value += std::to_string(i);
        store.SetString("Save", value);
      }
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string text = ReadFile(dir / "prefs.json");
    nlohmann::json doc;
    ASSERT_NO_THROW(doc = nlohmann::json::parse(text)) << "round " << round << ": " << text;
    ASSERT_TRUE(doc["Save"].is_string());
    EXPECT_EQ(doc["Save"].get<std::string>()[0], 'v');
    EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt"));
  }
}

}  // namespace
