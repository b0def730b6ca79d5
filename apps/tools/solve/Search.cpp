#include "apps/tools/solve/Search.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

#include "apps/tools/solve/Branches.h"

namespace solve {

namespace {

enum class Act { None, Left, Right };
constexpr Act kActs[] = {Act::None, Act::Left, Act::Right};

std::vector<engine::InputEvent> EventsFor(Act a) {
  if (a == Act::None) return {};
  return {Tap(a == Act::Left)};
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

bool Reached(const Goal& goal, const Probe& p) {
  return goal.infinity ? p.score > goal.height : p.complete;
}

// Higher is better: reaching the goal soonest, then living through the whole
// look-ahead as high as possible, then living longest.
double Value(const Outcome& o, int horizon) {
  if (o.complete) return 2e6 - o.completeAt;
  if (o.survived >= horizon) return 1e6 + o.endY * 100.0;
  return o.survived;
}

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
    for (const auto& ev : events) script_.push_back({sim_->nextFrame(), ev});
    ++simulated_;
    return sim_->Frame(events);
  }

  // Back to the state after the first `frames` frames, by replaying the script.
  bool RestoreTo(std::uint64_t frames) {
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
  std::string error_;
};

// One random continuation from the simulation's present state.
Outcome Rollout(Simulation& sim, const Goal& goal, Act first, std::uint64_t seed,
                const SearchOptions& options) {
  std::mt19937_64 random(seed);
  Outcome out;
  Probe p = sim.Look();
  for (int f = 0; f < options.horizon; ++f) {
    std::vector<engine::InputEvent> events;
    if (f == 0) {
      events = EventsFor(first);
    } else if (f % options.period == 0) {
      // Half the decisions tap, either side alike.
      const auto draw = random() % 4;
      if (draw == 1) events = EventsFor(Act::Left);
      if (draw == 2) events = EventsFor(Act::Right);
    }
    if (!sim.Frame(events)) break;
    p = sim.Look();
    if (Reached(goal, p)) {
      out.complete = true;
      out.completeAt = f + 1;
      out.survived = f + 1;
      break;
    }
    if (p.dead || !p.playing) break;
    out.survived = f + 1;
  }
  out.endY = p.ballY;
  return out;
}

}  // namespace

SearchResult Solve(const SimulationSetup& setup, const Goal& goal, const SearchOptions& options) {
  SearchResult result;
  Driver run(setup);
  auto fail = [&](const std::string& why) {
    result.message = why;
    result.script = run.script();
    result.simulated = run.simulated();
    return result;
  };
  if (!run.Reset()) return fail(run.error());

  // The menu: wait for the start control (and switch the mode first for Infinity).
  constexpr int kSettle = 20;  // frames for a screen's entrance to finish
  auto clickable = [](const Probe& p) { return p.started && p.clickable; };
  if (!run.RunUntil(clickable, 1200, "PlayButton"))
    return fail("the menu's PlayButton never showed");
  for (int i = 0; i < kSettle; ++i) run.Frame();
  if (goal.infinity) {
    run.Frame({Click("ModeButton")});
    if (!run.RunUntil([](const Probe& p) { return !p.levelMode && p.clickable; }, 600,
                      "PlayButton"))
      return fail("the mode did not switch to Infinity");
    for (int i = 0; i < kSettle; ++i) run.Frame();
  }
  run.Frame({Click("PlayButton")});
  if (!run.RunUntil([](const Probe& p) { return p.playing; }, 600))
    return fail("no run started after PlayButton");

  // The climb: a decision every `period` frames.
  const std::uint64_t climbStart = run.sim().nextFrame();
  std::vector<Act> decisions;
  int retreats = 0;
  int streak = 0;  // retreats since the search last got further than before
  std::size_t furthest = 0;
  std::uint64_t salt = 0;
  while (true) {
    Probe p = run.sim().Look();
    if (Reached(goal, p)) break;
    if (p.dead || !p.playing) {
      if (++retreats > options.maxRetreats)
        return fail("gave up after " + std::to_string(options.maxRetreats) +
                    " retreats at height " + std::to_string(p.ballY));
      ++streak;
      ++salt;
      const std::size_t back =
          std::min<std::size_t>(decisions.size(), std::size_t{6} << std::min(streak, 3));
      decisions.resize(decisions.size() - back);
      if (options.verbose)
        std::fprintf(stderr, "died at %.1f (frame %llu): back %zu decisions\n", p.ballY,
                     static_cast<unsigned long long>(run.sim().nextFrame()), back);
      if (!run.RestoreTo(climbStart + decisions.size() * options.period)) return fail(run.error());
      continue;
    }
    if (run.sim().nextFrame() > static_cast<std::uint64_t>(options.maxFrames))
      return fail("no way up within " + std::to_string(options.maxFrames) + " frames");

    const int rollouts = options.rollouts * (1 + std::min(streak, 3));
    std::vector<std::function<Outcome()>> jobs;
    const bool fork = SingleThreaded();
    const std::uint64_t here = run.sim().nextFrame();
    for (Act a : kActs)
      for (int r = 0; r < rollouts; ++r) {
        const std::uint64_t seed =
            Mix(options.seed ^ Mix(decisions.size() * 131 + static_cast<std::uint64_t>(a) * 7 +
                                   r * 1031 + salt * 65537));
        if (fork) {
          jobs.push_back([&run, &goal, &options, a, seed] {
            return Rollout(run.sim(), goal, a, seed, options);
          });
        } else {
          jobs.push_back([&run, &goal, &options, a, seed, here] {
            if (!run.RestoreTo(here)) return Outcome{};
            return Rollout(run.sim(), goal, a, seed, options);
          });
        }
      }
    std::vector<std::optional<Outcome>> outcomes;
    if (fork) {
      result.forked = true;
      outcomes = RunForked(jobs, options.parallel);
    } else {
      for (auto& job : jobs) outcomes.push_back(job());
      if (!run.RestoreTo(here)) return fail(run.error());
    }
    run.AddSimulated(jobs.size() * static_cast<std::uint64_t>(options.horizon));

    Act best = Act::None;
    double bestValue = -1;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (!outcomes[i]) continue;
      const double v = Value(*outcomes[i], options.horizon);
      if (v > bestValue) {
        bestValue = v;
        best = kActs[i / static_cast<std::size_t>(rollouts)];
      }
    }
    decisions.push_back(best);
    if (decisions.size() > furthest) {
      furthest = decisions.size();
      if (bestValue >= 1e6) streak = 0;
    }
    run.Frame(EventsFor(best));
    for (int i = 1; i < options.period; ++i) run.Frame();
  }

  // The goal is reached: finish the run the way a player would.
  if (!goal.infinity) {
    // Keep tapping through the level-end flight until "Next" shows.
    bool shown = false;
    for (int i = 0; i < 1200 && !shown; ++i) {
      const Probe p = run.sim().Look();
      if (p.next) {
        shown = true;
        break;
      }
      run.Frame(i % 2 == 0 ? EventsFor(i % 4 == 0 ? Act::Left : Act::Right)
                           : std::vector<engine::InputEvent>{});
    }
    if (!shown) return fail("the level ended but \"Next\" never showed");
    for (int i = 0; i < kSettle; ++i) run.Frame();
    run.Frame({Click("Next")});
  }
  // Infinity: stop tapping; the run ends by a fall, the offer times out, and the menu returns.
  if (!run.RunUntil([](const Probe& p) { return p.menu && p.clickable; }, 3600, "PlayButton"))
    return fail("the menu did not return after the run");
  for (int i = 0; i < 60; ++i) run.Frame();

  result.solved = true;
  result.script = run.script();
  result.frames = run.sim().nextFrame();
  result.simulated = run.simulated();
  result.message = "solved in " + std::to_string(result.frames) + " frames with " +
                   std::to_string(retreats) + " retreats";
  return result;
}

std::string ScriptText(const std::vector<ScriptLine>& script, const std::string& header) {
  std::ostringstream out;
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
  for (const auto& l : script) {
    out << l.frame << ' ';
    switch (l.event.kind) {
      case engine::InputEvent::Kind::TapLeft:
        out << "tap-left";
        break;
      case engine::InputEvent::Kind::TapRight:
        out << "tap-right";
        break;
      case engine::InputEvent::Kind::Click:
        out << "click " << l.event.name;
        break;
      case engine::InputEvent::Kind::Press:
        out << "press " << l.event.x << ' ' << l.event.y;
        break;
      case engine::InputEvent::Kind::Key:
        out << "key "
            << (l.event.key == engine::Key::Left    ? "Left"
                : l.event.key == engine::Key::Right ? "Right"
                                                    : "Escape");
        break;
    }
    out << '\n';
  }
  return out.str();
}

std::vector<ScriptLine> LinesOf(const engine::InputScript& script) {
  std::vector<ScriptLine> out;
  for (const auto& ev : script.events()) out.push_back({ev.frame, ev});
  return out;
}

ReplayEnd Replay(const SimulationSetup& setup, const std::vector<ScriptLine>& script,
                 std::uint64_t frames) {
  ReplayEnd end;
  Simulation sim(setup);
  if (!sim.ok()) {
    end.message = sim.error();
    return end;
  }
  std::size_t next = 0;
  while (sim.nextFrame() < frames) {
    std::vector<engine::InputEvent> events;
    while (next < script.size() && script[next].frame == sim.nextFrame())
      events.push_back(script[next++].event);
    if (!sim.Frame(events)) break;
  }
  end.frames = sim.nextFrame();
  end.probe = sim.Look("PlayButton");
  end.ok = true;
  return end;
}

}  // namespace solve
