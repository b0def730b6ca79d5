#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"

namespace engine {
class Engine;
}

namespace solve {

// How a run is set up: the same as `tapclimb --headless --scene MainScene`
// with the given seed, frame time and save record.
struct SimulationSetup {
  std::filesystem::path content;  // empty: found the way the game finds it
  std::string scene = "MainScene";
  std::uint64_t seed = 1;
  double dt = 1.0 / 60.0;
  std::string saveRecord;  // the text of the save preference, e.g. {"level":3,"bestScore":0}
  // SDK stand-ins and scene loading on the main thread, so that the process
  // can fork at any frame (the search); off, they use their worker threads
  // as in the game (benchmarks).
  bool inlineWorkers = true;
  int width = 540;
  int height = 960;
};

// What the search looks at after a frame.
struct Probe {
  bool started = false;    // the game's root ran its start-up
  bool menu = false;       // the menu is shown
  bool playing = false;    // a run is on (the menu is hidden and the ball is live)
  bool dead = false;       // the ball hit something or fell
  bool complete = false;   // the level end was reached
  bool next = false;       // the level-complete screen's "Next" shows
  bool clickable = false;  // the control being waited for can take a click
  bool levelMode = true;   // Level mode (else Infinity)
  float ballY = 0;
  float ballX = 0;
  float cameraY = 0;
  std::int32_t score = 0;
  std::int32_t level = 0;
  std::int32_t best = 0;  // the save record's best score
};

// The game running headless in this process, one frame at a time, driven by
// input-script events. Keeps no files: the save lives in memory, so copies of
// the process made by fork never write over each other.
class Simulation {
 public:
  // Builds the engine and loads the scene; on failure error() says why.
  explicit Simulation(const SimulationSetup& setup);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Runs one frame with these events; false once the engine stopped.
  bool Frame(const std::vector<engine::InputEvent>& events = {});
  // The index the next frame will have (the frame column of a script line).
  std::uint64_t nextFrame() const { return next_; }
  engine::Engine& engine() { return *engine_; }
  // control: a UI object name whose clickability the probe reports.
  Probe Look(const std::string& control = {}) const;

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t next_ = 0;
  std::string error_;
};

engine::InputEvent Tap(bool left);
engine::InputEvent Click(const std::string& name);

}  // namespace solve
