// Start-up of the game as a player meets it: a new process, up to its first
// drawn menu frame (headless, the frame written as a PNG, then exit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the game with these arguments and waits for it; false if it failed.
bool RunGame(const std::vector<std::string>& args, bool window = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (window) {
      // A real window's clock and threads, drawn offscreen: no display needed.
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::vector<char*> argv;
    std::string program = TAPCLIMB_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Quiet: the game's lines would mix with the benchmark's table.
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Startup_ProcessToFirstMenuFrame(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tapclimb-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<std::string> args = {"--headless",
                                         "--scene",
                                         "MainScene",
                                         "--frames",
                                         "1",
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--screenshot",
                                         "0:" + (dir / "menu.png").string()};
  for (auto _ : state)
    if (!RunGame(args)) {
      state.SkipWithError("the game failed");
      break;
    }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Startup_ProcessToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the default (loading) scene in a window: the counter ready_ms is the
// time from the engine's start to the main scene's load being ready behind
// the loading scene's gate, read from the trace's "scene" "ready" line.
void BM_Startup_DefaultSceneToMainSceneReady(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tapclimb-gate-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto trace = dir / "trace.jsonl";
  const std::vector<std::string> args = {
      "--frames", "60", "--data-dir", (dir / "data").string(), "--trace", trace.string()};
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    if (!RunGame(args, true)) {
      state.SkipWithError("the game failed");
      break;
    }
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      const std::string key = "\"what\":\"ready\",\"realTime\":";
      const auto at = line.find(key);
      if (line.find("\"name\":\"MainScene\"") == std::string::npos || at == std::string::npos)
        continue;
      total += std::stod(line.substr(at + key.size()));
      ++runs;
      break;
    }
  }
  if (runs > 0) state.counters["ready_ms"] = 1000.0 * total / runs;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Startup_DefaultSceneToMainSceneReady)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
