// Start-up of the game as a player meets it: a new process, up to its first
// drawn menu frame (headless, the frame written as a PNG, then exit).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the game with these arguments and waits for it; false if it failed.
bool RunGame(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = TAPCLIMB_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Quiet: the game's lines would mix with the benchmark's table.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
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

}  // namespace
