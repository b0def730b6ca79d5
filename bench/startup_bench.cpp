// Start-up and memory of the game as a player meets them, each beside a bare
// SDL program (bench/bare_sdl.cpp) that opens the same window and renderer and
// presents one frame. Start-up is the time from starting the process to its
// first presented frame (the game signals it through TAPCLIMB_FIRST_FRAME_FD),
// not to its exit; the game's own share is its time minus the bare program's,
// both measured in each iteration. The window benchmarks need a display: run
// them under xvfb-run (SDL's opengl renderer on Mesa's llvmpipe there).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string GameBinary() {
  // Another build's game may be measured with this benchmark (bench/against-base).
  const char* other = std::getenv("TAPCLIMB_GAME_BINARY");
  return other && *other ? other : TAPCLIMB_BINARY;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Launch {
  bool ok = false;          // exited with 0
  bool signalled = false;   // and said when its first frame was presented
  double firstFrameMs = 0;  // from the spawn to the first frame's signal
  double exitMs = 0;        // from the spawn to the exit
  double peakRssMiB = 0;
};

// Runs a program with these arguments and extra environment, its output
// dropped, and times it.
Launch Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  Launch out;
  int fds[2];
  if (::pipe(fds) != 0) return out;
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const std::string& e : env) environment.push_back(e);
  environment.push_back("TAPCLIMB_FIRST_FRAME_FD=3");
  std::vector<char*> envp, argv;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end first: it may be descriptor 3 itself.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  if (fds[1] != 3) posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const auto start = Clock::now();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  char byte = 0;
  const bool signalled = rc == 0 && ::read(fds[0], &byte, 1) == 1;
  const auto first = Clock::now();
  ::close(fds[0]);
  if (rc != 0) return out;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const auto end = Clock::now();
  out.signalled = signalled;
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.firstFrameMs = std::chrono::duration<double, std::milli>(first - start).count();
  out.exitMs = std::chrono::duration<double, std::milli>(end - start).count();
  out.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return out;
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("tapclimb-startup-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int count_ = 0;
  fs::path path_;
};

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// No sound server under xvfb-run: the game's audio goes to SDL's null device.
const std::vector<std::string> kWindowEnv = {"SDL_AUDIODRIVER=dummy"};

// A start right after another process ends pays for part of its teardown,
// which the X server and the kernel finish after it has exited: under Xvfb a
// start straight after the bare program took 13-15 ms longer than one after
// the game, whichever program it was. Each start waits for that to settle.
void Settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

// In each iteration, the bare program and the game, one after the other (in
// turns which goes first). Counters: the median of each to its first frame and
// of the game's share (its time minus the bare program's, iteration by
// iteration).
void StartupBeside(benchmark::State& state, bool window) {
  if (window && !HasDisplay()) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  std::vector<double> game, bare, share;
  bool bareFirst = true;
  for (auto _ : state) {
    TempDir dir;
    auto runBare = [&] {
      Settle();
      return Run({BARE_SDL_BINARY, window ? "window" : "headless", "540", "960", "1"},
                 window ? kWindowEnv : std::vector<std::string>{});
    };
    auto runGame = [&] {
      std::vector<std::string> args = {GameBinary(), "--scene", "MainScene",  "--frames",  "1",
                                       "--size",     "540x960", "--data-dir", dir / "data"};
      if (!window) args.insert(args.begin() + 1, "--headless");
      Settle();
      return Run(args, window ? kWindowEnv : std::vector<std::string>{});
    };
    Launch b, g;
    if (bareFirst) {
      b = runBare();
      g = runGame();
    } else {
      g = runGame();
      b = runBare();
    }
    bareFirst = !bareFirst;
    if (!b.ok || !b.signalled || !g.ok || !g.signalled) {
      state.SkipWithError(!b.ok || !b.signalled ? "the bare SDL program failed"
                                                : "the game failed or never said it drew a frame");
      return;
    }
    bare.push_back(b.firstFrameMs);
    game.push_back(g.firstFrameMs);
    share.push_back(g.firstFrameMs - b.firstFrameMs);
  }
  state.counters["game_ms"] = Median(game);
  state.counters["bare_sdl_ms"] = Median(bare);
  state.counters["game_share_ms"] = Median(share);
}

void BM_Startup_MainScene_Headless(benchmark::State& state) {
  StartupBeside(state, false);
}
BENCHMARK(BM_Startup_MainScene_Headless)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Startup_MainScene_Window(benchmark::State& state) {
  StartupBeside(state, true);
}
BENCHMARK(BM_Startup_MainScene_Window)->Unit(benchmark::kMillisecond)->Iterations(15);

// The Level-20 replay in a window at the replay's clock without vsync (as
// fast as the frame cap lets it), beside the bare program presenting as many
// frames: the peak resident memory of each process.
void BM_Memory_Window_Level20(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const std::string replay = std::string(TAPCLIMB_REPLAYS) + "/level20.input";
  std::vector<double> game, bare;
  std::vector<std::string> env = kWindowEnv;
  env.push_back("SDL_RENDER_VSYNC=0");
  for (auto _ : state) {
    TempDir dir;
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data/prefs.json") << R"({"Save":"{\"level\":20,\"bestScore\":0}"})";
    const Launch b = Run({BARE_SDL_BINARY, "window", "540", "960", "1664"}, env);
    const Launch g = Run({GameBinary(), "--scene", "MainScene", "--seed", "1", "--frames", "1664",
                          "--dt", "0.016666666666666666", "--input", replay, "--size", "540x960",
                          "--data-dir", dir / "data"},
                         env);
    if (!b.ok || !g.ok) {
      state.SkipWithError(!b.ok ? "the bare SDL program failed" : "the game failed");
      return;
    }
    game.push_back(g.peakRssMiB);
    bare.push_back(b.peakRssMiB);
  }
  state.counters["game_rss_MiB"] = Median(game);
  state.counters["bare_sdl_rss_MiB"] = Median(bare);
  state.counters["above_bare_MiB"] = Median(game) - Median(bare);
}
BENCHMARK(BM_Memory_Window_Level20)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole Level-20 replay headless as a new process, start-up and exit
// included: frames per second of the whole run.
void BM_Process_Level20Replay_Headless(benchmark::State& state) {
  const std::string replay = std::string(TAPCLIMB_REPLAYS) + "/level20.input";
  std::vector<double> ms;
  for (auto _ : state) {
    TempDir dir;
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data/prefs.json") << R"({"Save":"{\"level\":20,\"bestScore\":0}"})";
    const Launch g = Run({GameBinary(), "--headless", "--scene", "MainScene", "--seed", "1",
                          "--frames", "1664", "--input", replay, "--data-dir", dir / "data"});
    if (!g.ok) {
      state.SkipWithError("the game failed");
      return;
    }
    ms.push_back(g.exitMs);
  }
  state.counters["run_ms"] = Median(ms);
  state.counters["fps"] = 1664.0 / (Median(ms) / 1000.0);
}
BENCHMARK(BM_Process_Level20Replay_Headless)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
