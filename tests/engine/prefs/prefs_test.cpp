#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <random>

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
