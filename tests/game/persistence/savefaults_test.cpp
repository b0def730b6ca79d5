// The game's save path under faults: killed while saving, and a full disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/Notifications.h"
#include "game/persistence/Save.h"
#include "tests/game/support/GameFixture.h"

namespace fs = std::filesystem;
using Enums::EventName;
using game_testing::GameFixture;
using game_testing::GameFixtureOptions;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

struct Record {
  int level = 0;
  int best = 0;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  return os << "{level " << r.level << ", best " << r.best << "}";
}

void Seed(const fs::path& dataDir, const Record& r) {
  fs::create_directories(dataDir);
  engine::PreferenceStore store;
  store.Open(dataDir);
  ASSERT_TRUE(store.SetString(
      SaveController::kKey,
      "{\"level\":" + std::to_string(r.level) + ",\"bestScore\":" + std::to_string(r.best) + "}"));
}

// The record in dataDir/prefs.json; fails the test when the file or the record is unreadable.
::testing::AssertionResult ReadRecord(const fs::path& dataDir, Record& out) {
  const std::string text = ReadFile(dataDir / "prefs.json");
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    return ::testing::AssertionFailure() << "prefs.json is not a JSON object: \"" << text << "\"";
  if (!doc.contains(SaveController::kKey) || !doc[SaveController::kKey].is_string())
    return ::testing::AssertionFailure() << "prefs.json has no record: " << text;
  if (doc.contains(SaveController::kCorruptKey))
    return ::testing::AssertionFailure() << "the game found its own record invalid: " << text;
  SaveModel::SaveObject record;
  std::string error;
  if (!SaveController::ParseRecord(doc[SaveController::kKey].get<std::string>(), record, error))
    return ::testing::AssertionFailure() << "the record is invalid (" << error << "): " << text;
  out = {record.level, record.bestScore};
  return ::testing::AssertionSuccess();
}

GameFixtureOptions InDataDir(const fs::path& dataDir) {
  GameFixtureOptions options;
  options.configure = [dataDir](engine::EngineConfig& config) { config.dataDir = dataDir; };
  return options;
}

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
}

// The child: starts the game on dataDir, reports the record it read, then
// completes levels and beats the best score for ever, reporting each record
// once its save has returned (is committed).
[[noreturn]] void SaveForever(const fs::path& dataDir, int reportFd) {
  GameFixture fx(InDataDir(dataDir));
  if (!fx.Start()) _exit(3);
  SaveModel::SaveObject& record = fx.model().saveModel->saveObject;
  SaveController* save = fx.controller().saveController;
  WriteLine(reportFd,
            "start " + std::to_string(record.level) + " " + std::to_string(record.bestScore));
  for (;;) {
    Deliver(nullptr, save, 2, EventName::LevelComplete);
    WriteLine(reportFd, std::to_string(record.level) + " " + std::to_string(record.bestScore));
    fx.model().score = record.bestScore + 1;
    Deliver(nullptr, save, 2, EventName::EndGame);
    WriteLine(reportFd, std::to_string(record.level) + " " + std::to_string(record.bestScore));
  }
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// Reads one report line (or what the child wrote of it before dying).
std::string ReadLine(int fd) {
  std::string got;
  char c;
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n') return got;
    got += c;
  }
  return got;
}

}  // namespace

// SIGKILL at random moments of a run that does nothing but save: every restart
// reads a valid record, and the file always holds the last committed record or
// the one being written after it.
TEST(SaveFaults, KilledWhileSavingNeverLosesACommittedRecord) {
  TempDir root;
  const fs::path data = root / "data";
  const fs::path childTmp = root / "tmp";
  Record committed{5, 100};  // a player with progress already
  Seed(data, committed);
  std::mt19937 rng(20240611);
  // Each kill comes after a random number of completed saves plus a random
  // delay, so it lands anywhere in a save, on a machine of any speed.
  std::uniform_int_distribution<int> savesFirst(0, 3);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  int killedMidRun = 0, totalSaves = 0;  // for the log: how the kills fell
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::create_directories(childTmp);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // The child's fixture folders are never cleaned up by it: keep them here.
      ::setenv("TMPDIR", childTmp.c_str(), 1);
      SaveForever(data, fds[1]);
    }
    ::close(fds[1]);
    const std::string start = ReadLine(fds[0]);
    std::string early;
    const int waitFor = savesFirst(rng);
    for (int i = 0; i < waitFor; ++i) early += ReadLine(fds[0]) + "\n";
    ::usleep(static_cast<useconds_t>(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(start,
              "start " + std::to_string(committed.level) + " " + std::to_string(committed.best))
        << "the restarted game reads the last record on disk";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    std::istringstream reports(early + ReadAll(fds[0]));
    ::close(fds[0]);
    Record last = committed;
    int saves = 0;
    for (std::string line; std::getline(reports, line);) {
      if (reports.eof()) break;  // a half-written report line: its save is not known to be done
      std::istringstream(line) >> last.level >> last.best;
      ++saves;
    }
    EXPECT_GE(saves, waitFor);
    if (saves > 0) ++killedMidRun;
    totalSaves += saves;

    Record onDisk;
    ASSERT_TRUE(ReadRecord(data, onDisk));
    // The next save after the last reported one alternates: a level, then a best score.
    Record next = last;
    if (saves % 2 == 0)
      ++next.level;
    else
      ++next.best;
    EXPECT_TRUE(onDisk == last || onDisk == next)
        << "on disk " << onDisk << ", last committed " << last << ", next " << next;
    EXPECT_FALSE(fs::exists(data / "prefs.json.corrupt"));
    committed = onDisk;
    fs::remove_all(childTmp);
  }
  EXPECT_GT(committed.level, 5);
  std::printf("200 kills: %d runs completed saves before the kill, %d saves in all\n", killedMidRun,
              totalSaves);
}

namespace {

// A small tmpfs mounted for the test's life (needs the right to mount, as root in CI).
class TmpfsMount {
 public:
  explicit TmpfsMount(fs::path dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_);
    mounted_ = ::mount("tapclimb-test", dir_.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

// Writes a file until the disk is full.
void FillDisk(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

}  // namespace

// Saving on a full disk fails with an error naming the file and keeps the old
// save; the progress is written once there is room again. (A planted link of
// the temporary file's name no longer makes a full disk: it is never written
// through, see below.)
TEST(SaveFaults, AFullDiskKeepsTheOldSaveAndLogsAnError) {
  {
    TempDir root;
    const fs::path data = root / "data";
    fs::create_directories(data);
    TmpfsMount mount(data);
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (" << mount.why() << ")";
    Seed(data, {3, 10});
    const std::string before = ReadFile(data / "prefs.json");

    GameFixture fx(InDataDir(data));
    ASSERT_TRUE(fx.Start());
    FillDisk(data / "filler");

    const std::size_t mark = fx.TraceMark();
    Deliver(nullptr, fx.controller().saveController, 2, EventName::LevelComplete);
    EXPECT_EQ(fx.model().saveModel->saveObject.level, 4) << "the game plays on";
    EXPECT_EQ(ReadFile(data / "prefs.json"), before) << "the old save is kept";
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "prefs.json.tmp")))
        << "nothing is left behind";
    std::vector<std::string> errors;
    for (const auto& j : fx.TraceSince(mark, "log"))
      if (j.value("level", "") == "error") errors.push_back(j.value("text", ""));
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find((data / "prefs.json").string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::strerror(ENOSPC)), std::string::npos) << errors[0];

    // Room again: the next save carries the progress made meanwhile.
    fs::remove(data / "filler");
    fx.model().score = 25;
    Deliver(nullptr, fx.controller().saveController, 2, EventName::EndGame);
    Record after;
    ASSERT_TRUE(ReadRecord(data, after));
    EXPECT_EQ(after, (Record{4, 25}));
  }
}

// Whatever has the temporary file's name when the game saves (a link planted
// to another file or to a device, a stale file left by a crash) is removed,
// never written through: the save lands in prefs.json and nothing else changes.
TEST(SaveFaults, APlantedTemporaryFileIsNeverWrittenThrough) {
  enum class Planted { LinkToAFile, LinkToDevFull, StaleFile };
  for (Planted planted : {Planted::LinkToAFile, Planted::LinkToDevFull, Planted::StaleFile}) {
    SCOPED_TRACE(planted == Planted::LinkToAFile     ? "a link to another file"
                 : planted == Planted::LinkToDevFull ? "a link to /dev/full"
                                                     : "a stale read-only file");
    TempDir root;
    const fs::path data = root / "data";
    const fs::path victim = root / "victim.txt";
    testing_support::WriteFile(victim, "not the game's");
    Seed(data, {3, 10});
    GameFixture fx(InDataDir(data));
    ASSERT_TRUE(fx.Start());
    const fs::path tmp = data / "prefs.json.tmp";
    if (planted == Planted::LinkToAFile) fs::create_symlink(victim, tmp);
    if (planted == Planted::LinkToDevFull) fs::create_symlink("/dev/full", tmp);
    if (planted == Planted::StaleFile) {
      testing_support::WriteFile(tmp, "half a save");
      fs::permissions(tmp, fs::perms::owner_read);
    }
    const std::size_t mark = fx.TraceMark();
    Deliver(nullptr, fx.controller().saveController, 2, EventName::LevelComplete);
    Record after;
    ASSERT_TRUE(ReadRecord(data, after));
    EXPECT_EQ(after, (Record{4, 10}));
    EXPECT_EQ(ReadFile(victim), "not the game's");
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
    for (const auto& j : fx.TraceSince(mark, "log"))
      EXPECT_NE(j.value("level", ""), "error") << j.value("text", "");
  }
}
