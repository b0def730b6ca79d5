#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/tools/solve/Search.h"
#include "apps/tools/solve/Simulation.h"

// The look-ahead both the solver and the bot decide with.
namespace solve {

enum class Act { None, Left, Right };
constexpr Act kActs[] = {Act::None, Act::Left, Act::Right};

std::vector<engine::InputEvent> EventsFor(Act a);
bool Reached(const Goal& goal, const Probe& p);

// The simulation the search stands on, with the script that brought it there.
class Driver {
 public:
  explicit Driver(const SimulationSetup& setup) : setup_(setup) {}

  bool Reset() {
    sim_.reset();  // one engine at a time
    sim_ = std::make_unique<Simulation>(setup_);
    script_.clear();
    if (!sim_->ok()) error_ = sim_->error();
    return sim_->ok();
  }

  bool Frame(const std::vector<engine::InputEvent>& events = {}) {
    if (keepScript_)
      for (const auto& ev : events) script_.push_back({sim_->nextFrame(), ev});
    ++simulated_;
    return sim_->Frame(events);
  }

  // Back to the state after the first `frames` frames, by replaying the script.
  bool RestoreTo(std::uint64_t frames) {
    if (!keepScript_) {
      error_ = "the script is not kept, so the state cannot be rebuilt";
      return false;
    }
    std::vector<ScriptLine> keep;
    for (const auto& line : script_)
      if (line.frame < frames) keep.push_back(line);
    if (!Reset()) return false;
    std::size_t next = 0;
    while (sim_->nextFrame() < frames) {
      std::vector<engine::InputEvent> events;
      while (next < keep.size() && keep[next].frame == sim_->nextFrame())
        events.push_back(keep[next++].event);
      if (!Frame(events)) return false;
    }
    return true;
  }

  // Runs frames until `done` holds; false after `limit` frames or when the engine stops.
  bool RunUntil(const std::function<bool(const Probe&)>& done, int limit,
                const std::string& control = {}) {
    for (int i = 0; i < limit; ++i) {
      if (done(sim_->Look(control))) return true;
      if (!Frame()) return false;
    }
    return done(sim_->Look(control));
  }

  // Off: the events are not kept, so RestoreTo cannot replay them. For a
  // long run that only ever forks (the bot), whose memory is being measured.
  void KeepScript(bool keep) { keepScript_ = keep; }

  Simulation& sim() { return *sim_; }
  const std::vector<ScriptLine>& script() const { return script_; }
  std::uint64_t simulated() const { return simulated_; }
  void AddSimulated(std::uint64_t n) { simulated_ += n; }
  const std::string& error() const { return error_; }

 private:
  const SimulationSetup& setup_;
  std::unique_ptr<Simulation> sim_;
  std::vector<ScriptLine> script_;
  std::uint64_t simulated_ = 0;
  bool keepScript_ = true;
  std::string error_;
};

struct Decision {
  Act act = Act::None;
  double value = -1;                            // of the best continuation found
  bool forked = false;                          // the continuations ran in forked copies
  bool ok = true;                               // false: the present state could not be rebuilt
  static constexpr double kLivedThrough = 1e6;  // values from here on lived through the horizon
};

// Tries each act followed by `rollouts` random continuations from the
// driver's present state (forked copies where the process has one thread,
// else replays of the script) and picks the act with the best continuation.
// key: keeps the continuations of different decisions apart.
Decision Decide(Driver& run, const Goal& goal, const SearchOptions& options, int rollouts,
                std::uint64_t key);

}  // namespace solve
