#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& file, const std::string& text);
std::string ReadFile(const std::filesystem::path& file);
std::vector<std::string> ReadLines(const std::filesystem::path& file);
// The texts of the error lines (ev "log", level "error") of a trace file.
std::vector<std::string> TraceErrors(const std::filesystem::path& traceFile);

// A headless engine whose content root is a temporary folder the test fills.
struct HeadlessEngine {
  explicit HeadlessEngine(engine::EngineConfig config = {});
  TempDir content;
  TempDir data;
  std::unique_ptr<engine::Engine> engine;
  engine::World& world() { return engine->world(); }
  // Writes content/<path> (for scenes and templates).
  void AddContent(const std::string& path, const std::string& text);
  // Loads a scene document given as text; fails the test on error.
  bool LoadScene(const std::string& name, const std::string& json, std::string* error = nullptr);
  void Frames(int n);
};

struct ProcessResult {
  int exitCode = -1;  // 128 + the signal for a process that a signal ended
  std::string out;
  std::string err;
  bool signalled = false;  // ended by a signal rather than by exiting
};

// A program started in the background, its output going to files. Killed and
// waited for when dropped while still running.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const std::vector<std::string>& args);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  void Signal(int signal);
  ProcessResult Wait();

 private:
  int pid_ = -1;
  int outFd_ = -1, errFd_ = -1;
  std::string outFile_, errFile_;
};
// Waits (up to ten seconds) until the file exists and is not empty.
bool WaitForFile(const std::filesystem::path& file);
// How a forked child runs: as the unprivileged user "nobody" when the tests run
// as root (so that file permissions apply as they do to a player), and within
// an address-space limit (0: none; never under a sanitizer, which reserves
// more than any limit allows).
struct ChildOptions {
  bool unprivileged = false;
  std::uint64_t addressSpaceBytes = 0;
};
// Runs body in a forked child; its return value is the exit code, its stderr
// is captured. A child that dies by a signal gets 128 + the signal.
ProcessResult RunInChild(const std::function<int()>& body, ChildOptions options = {});
// Whether the tests run under a sanitizer that cannot live with an address-space limit.
bool UnderSanitizer();
// A file of that many zero bytes that takes no room on the disk.
void MakeSparseFile(const std::filesystem::path& file, std::uint64_t bytes);

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs the game binary with arguments and waits for it.
ProcessResult RunTapclimb(const std::vector<std::string>& args);
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace testing_support
