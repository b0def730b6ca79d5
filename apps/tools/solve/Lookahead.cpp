/*
 * Picks the next act by trial: each act is followed by several random continuations, Value turns
 * every outcome into one number, and the act behind the single best one wins. Decide lists the
 * jobs grouped by act and runs them in forked copies, or one after another in this process with a
 * script replay before each. Either way the driver ends up where it stood, unless that replay
 * fails.
 */
#include "apps/tools/solve/Lookahead.h"

#include <random>

#include "apps/tools/solve/Branches.h"

namespace solve {

std::vector<engine::InputEvent> EventsFor(Act a) {
  if (a == Act::None) return {};
  return {Tap(a == Act::Left)};
}

bool Reached(const Goal& goal, const Probe& p) {
  return goal.infinity ? p.score > goal.height : p.complete;
}

namespace {

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Higher is better: reaching the goal soonest, then living through the whole
// look-ahead as high as possible, then living longest.
double Value(const Outcome& o, int horizon) {
  // The ranges keep the order: with a horizon of 96, a goal at frame 40 gives 1999960, a full
  // look-ahead ending at height 12.5 gives 1001250, and a death after 30 frames gives 30.
  if (o.complete) return 2e6 - o.completeAt;
  if (o.survived >= horizon) return Decision::kLivedThrough + o.endY * 100.0;
  return o.survived;
}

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

Decision Decide(Driver& run, const Goal& goal, const SearchOptions& options, int rollouts,
                std::uint64_t key) {
  Decision d;
  std::vector<std::function<Outcome()>> jobs;
  d.forked = SingleThreaded();
  const std::uint64_t here = run.sim().nextFrame();
  for (Act a : kActs)
    for (int r = 0; r < rollouts; ++r) {
      // a * 7 stays below 1031, so no two continuations of one decision share a seed.
      const std::uint64_t seed = Mix(options.seed ^ Mix(key + static_cast<std::uint64_t>(a) * 7 +
                                                        static_cast<std::uint64_t>(r) * 1031));
      if (d.forked) {
        jobs.push_back([&run, &goal, &options, a, seed] {
          return Rollout(run.sim(), goal, a, seed, options);
        });
      } else {
        // Earlier jobs have moved this simulation on, so each one rebuilds the state first.
        jobs.push_back([&run, &goal, &options, a, seed, here] {
          if (!run.RestoreTo(here)) return Outcome{};
          return Rollout(run.sim(), goal, a, seed, options);
        });
      }
    }
  std::vector<std::optional<Outcome>> outcomes;
  if (d.forked) {
    outcomes = RunForked(jobs, options.parallel);
  } else {
    for (auto& job : jobs) outcomes.push_back(job());
    d.ok = run.RestoreTo(here);
  }
  // Rollout steps the simulation directly, past the driver's counter, so each job is charged its
  // full horizon here even if it ended early.
  run.AddSimulated(jobs.size() * static_cast<std::uint64_t>(options.horizon));
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (!outcomes[i]) continue;
    const double v = Value(*outcomes[i], options.horizon);
    // Ties keep the earlier act, None first. With 8 rollouts, job 13 gives 13 / 8 = 1, which is
    // Left.
    if (v > d.value) {
      d.value = v;
      d.act = kActs[i / static_cast<std::size_t>(rollouts)];
    }
  }
  return d;
}

}  // namespace solve
