#pragma once

// The game as a player gets it, for the benchmarks: a committed replay played
// the way `tapclimb --headless --scene MainScene --seed 1 --input FILE
// --data-dir DIR` plays it (the same start-up, content check, input script
// and save file), one frame at a time.
//
// bench/against-base builds this file (and the benchmarks that include it)
// in a checkout of an older commit too, with TAPCLIMB_BENCH_BASE defined;
// only the start-up sequence differs there, spelled out as that commit ran it.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/tapclimb/Application.h"
#include "engine/Engine.h"
#include "game/ball/BallModel.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/screens/Canvas.h"
#include "game/screens/Menu.h"
#ifdef TAPCLIMB_BENCH_BASE
#include "game/GameContentCheck.h"
#endif

namespace bench {

namespace fs = std::filesystem;

// A replay: its input script, frame count, save record and seed.
struct Replay {
  fs::path file;
  std::uint64_t frames = 0;
  std::string save;
  std::uint64_t seed = 1;  // the committed replays all play seed 1
  std::string error;       // why it could not be read
};

// An input script with the header lines tapclimb-solve writes.
inline Replay LoadReplayFile(const fs::path& file) {
  Replay r;
  r.file = file;
  std::ifstream in(r.file);
  auto whole = [&](const std::string& line, std::size_t from, std::uint64_t& out) {
    const char* end = line.data() + line.size();
    const auto got = std::from_chars(line.data() + from, end, out);
    if (got.ec != std::errc() || got.ptr != end || from == line.size())
      r.error = r.file.string() + ": bad header line \"" + line + "\": expected a whole number";
  };
  for (std::string line; std::getline(in, line) && r.error.empty();) {
    if (line.rfind("# frames: ", 0) == 0) whole(line, 10, r.frames);
    if (line.rfind("# save: ", 0) == 0) r.save = line.substr(8);
    if (line.rfind("# seed: ", 0) == 0) whole(line, 8, r.seed);
  }
  if (r.error.empty() && r.frames == 0)
    r.error = r.file.string() + " is missing or has no frames line";
  return r;
}

// A committed replay, by its name in tests/replays.
inline Replay LoadReplay(const std::string& name) {
  return LoadReplayFile(fs::path(TAPCLIMB_REPLAYS) / name);
}

// A data folder of its own holding the replay's save record, removed at the end.
class DataDir {
 public:
  explicit DataDir(const std::string& save) {
    static int count = 0;
    path_ = fs::temp_directory_path() /
            ("tapclimb-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    fs::remove_all(path_);
    fs::create_directories(path_);
    std::string quoted;
    for (char c : save) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    std::ofstream(path_ / "prefs.json") << "{\"Save\":\"" << quoted << "\"}";
  }
  ~DataDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct PlayerSetup {
  int width = 540;
  int height = 960;
  bool headless = true;
  std::string trace;  // a trace file, or none
  // Systems added before the game's own (they see each phase first) and after.
  std::vector<std::unique_ptr<engine::System>> first, last;
};

class Player {
 public:
  Player(const Replay& replay, PlayerSetup setup = {}) : data_(replay.save) {
    tapclimb::Options options;
    options.headless = setup.headless;
    options.scene = "MainScene";
    options.seed = replay.seed;
    options.content = TAPCLIMB_BUILD_CONTENT;
    options.dataDir = data_.path().string();
    options.input = replay.file.string();
    options.trace = setup.trace;
    options.width = setup.width;
    options.height = setup.height;
#ifndef TAPCLIMB_BENCH_BASE
    options.sizeGiven = true;  // not the size a settings file remembers
#endif
    if (!setup.headless) options.dt = 1.0 / 60.0;  // a window, on the replay's clock
    engine::EngineConfig config;
    if (!tapclimb::MakeEngineConfig(options, config, error_)) return;
    config.quietLog = true;  // the game's log lines would mix with the benchmark's table
    engine_ = std::make_unique<engine::Engine>(config);
    for (auto& s : setup.first) engine_->AddSystem(std::move(s));
    tapclimb::InstallApplication(*engine_, options);
    for (auto& s : setup.last) engine_->AddSystem(std::move(s));
    int exitCode = 0;
#ifdef TAPCLIMB_BENCH_BASE
    (void)exitCode;
    engine::InputScript script;
    if (!engine::InputScript::Load(options.input, script, error_)) return;
    engine_->SetInputScript(std::move(script));
    if (std::string problem = CheckGameContent(*engine_); !problem.empty()) {
      error_ = problem;
      return;
    }
    if (!engine_->scenes().LoadScene("MainScene", error_)) return;
#else
    if (!tapclimb::StartApplication(*engine_, options, exitCode)) {
      error_ = "the game did not start (exit code " + std::to_string(exitCode) + ")";
      return;
    }
#endif
    started_ = true;
  }

  bool ok() const {
    return started_;
  }
  const std::string& error() const {
    return error_;
  }
  engine::Engine& engine() {
    return *engine_;
  }
  // Runs the next frame; false once the game stopped.
  bool Frame() {
    ++frames_;
    return engine_->RunFrame();
  }
  std::uint64_t frames() const {
    return frames_;
  }

  // A run is on: the menu is hidden and the ball neither dead nor finishing.
  static bool Climbing() {
    App* app = App::Instance;
    if (!app || !app->started() || !app->appModel || !app->appView) return false;
    const BallModel* ball = app->appModel->ballModel;
    const CanvasView* canvas = app->appView->canvasView;
    if (!ball || !canvas || !canvas->menuView) return false;
    return !canvas->menuView->gameObject()->activeInHierarchy() && !ball->endGame &&
           !ball->levelCompleteFly;
  }

 private:
  DataDir data_;
  std::unique_ptr<engine::Engine> engine_;
  std::string error_;
  bool started_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace bench
