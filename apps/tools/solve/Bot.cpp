#include "apps/tools/solve/Bot.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>

#include "apps/tools/solve/Branches.h"
#include "apps/tools/solve/Planner.h"
#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace solve {

double Band::Percentile(double p) const {
  if (frameSeconds.empty()) return 0;
  std::vector<double> sorted = frameSeconds;
  std::sort(sorted.begin(), sorted.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

BotReport RunBot(const SimulationSetup& setup, const BotOptions& options) {
  BotReport report;
  Driver run(setup);
  if (!run.Reset()) {
    report.message = run.error();
    return report;
  }
  const auto limit = static_cast<std::uint64_t>(options.minutes * 3600.0);
  const Goal endless{true, INT_MAX};
  auto band = [&](int score) -> Band& {
    const int b = std::max(0, score) / 100;
    while (static_cast<int>(report.bands.size()) <= b) {
      report.bands.emplace_back();
      report.bands.back().band = static_cast<int>(report.bands.size()) - 1;
    }
    return report.bands[static_cast<std::size_t>(b)];
  };
  // The highest score of the run on, over every frame it is on: the ball can
  // still climb after the last act the player's loop looks at (time up).
  int runPeak = 0;
  bool wasPlaying = false;
  // One frame of the game, timed and counted under the band of its height.
  auto step = [&](const std::vector<engine::InputEvent>& events) {
    if (options.record)
      for (const auto& ev : events) report.played.push_back({run.sim().nextFrame(), ev});
    const auto t0 = std::chrono::steady_clock::now();
    const bool going = run.Frame(events);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const Probe p = run.sim().Look();
    if (p.playing || wasPlaying) runPeak = std::max(runPeak, p.score);
    wasPlaying = p.playing;
    Band& b = band(p.score);
    ++b.frames;
    b.frameSeconds.push_back(seconds);
    std::size_t objects = 0;
    for (const auto& scene : run.sim().engine().world().scenes())
      objects += scene->objects().size();
    b.maxObjects = std::max(b.maxObjects, objects);
    b.maxComponents = std::max(b.maxComponents, run.sim().engine().world().components().size());
    report.bestScore = std::max(report.bestScore, p.best);
    const std::uint64_t frame = run.sim().nextFrame();
    if (frame % 3600 == 0) {
      report.residentKbPerMinute.push_back(ResidentKb());
      if (options.search.verbose)
        std::fprintf(stderr, "minute %zu: score %d, %.1f MiB resident\n",
                     report.residentKbPerMinute.size(), p.score,
                     static_cast<double>(report.residentKbPerMinute.back()) / 1024.0);
    }
    if (frame % 600 == 0) b.maxResidentKb = std::max(b.maxResidentKb, ResidentKb());
    return going;
  };
  auto waitFor = [&](const std::function<bool(const Probe&)>& done, int most,
                     const std::string& control) {
    for (int i = 0; i < most; ++i) {
      if (done(run.sim().Look(control))) return true;
      if (!step({})) return false;
    }
    return done(run.sim().Look(control));
  };
  auto menuReady = [](const Probe& p) { return p.started && p.menu && p.clickable; };
  constexpr int kSettle = 20;

  if (!waitFor(menuReady, 1200, "PlayButton")) {
    report.message = "the menu's PlayButton never showed";
    return report;
  }
  for (int i = 0; i < kSettle; ++i) step({});
  step({Click("ModeButton")});
  if (!waitFor([](const Probe& p) { return !p.levelMode && p.clickable; }, 600, "PlayButton")) {
    report.message = "the mode did not switch to Infinity";
    return report;
  }
  if (!SingleThreaded()) {
    report.message = "the game runs threads of its own, so the planner cannot copy it";
    return report;
  }
  run.KeepScript(
      false);  // every look-ahead forks; a growing script would count as the game's memory
  PlanOptions planning;
  planning.search = options.search;
  planning.maxRetreats = options.maxRetreats;
  // The plan keeps at least as many acts ahead of the player as a retreat
  // can take back, so a dead end found while planning is never one the
  // player is already in.
  const std::size_t keep = kFurthestRetreat;
  const std::size_t length = keep * 2;
  std::uint64_t key = 0;
  auto frame = [&](const std::vector<engine::InputEvent>& events) { return step(events); };
  while (run.sim().nextFrame() < limit) {
    for (int i = 0; i < kSettle; ++i) step({});
    runPeak = 0;
    step({Click("PlayButton")});
    ++report.runs;
    if (!waitFor([](const Probe& p) { return p.playing; }, 600, {})) {
      report.message = "no run started after PlayButton (run " + std::to_string(report.runs) + ")";
      return report;
    }
    std::vector<Act> plan;
    std::size_t next = 0;
    bool planned = true;  // false once the planner found no way on, or at the run height
    int runScore = 0;
    int stalled = 0;  // acts since the score last rose
    const char* why = "time is up";
    while (run.sim().nextFrame() < limit) {
      const Probe p = run.sim().Look();
      runScore = std::max(runScore, p.score);
      if (p.dead || !p.playing) {
        if (planned) {
          why = "the ball died against the plan";
          ++report.surprises;
        }
        break;
      }
      if (options.runHeight > 0 && p.score >= options.runHeight) {
        // High enough: stop tapping and let the run end.
        why = "let fall at the run height";
        planned = false;
        plan.clear();
        next = 0;
      } else if (planned && plan.size() - next < keep) {
        Plan got = PlanAhead(
            run, endless, planning,
            std::vector<Act>(plan.begin() + static_cast<std::ptrdiff_t>(next), plan.end()), length,
            stalled, ++key * 7919);
        report.retreats += got.retreats;
        if (!got.ok) {
          if (got.broken) {
            report.message = got.message;
            return report;
          }
          why = "the planner found no way on";
          planned = false;
          ++report.lost;
        }
        plan = std::move(got.acts);
        next = 0;
      }
      const Act act = next < plan.size() ? plan[next++] : Act::None;
      if (!PlayAct(act, options.search.period, frame)) break;
      const std::int32_t score = run.sim().Look().score;
      stalled = score > runScore ? 0 : stalled + 1;
    }
    // The run ended (or time is up): the offer runs out and the menu comes back.
    const bool menuBack = waitFor(menuReady, 3600, "PlayButton");
    runScore = std::max(runScore, runPeak);
    report.runScores.push_back(runScore);
    if (options.search.verbose)
      std::fprintf(stderr, "run %d: score %d, %s (frame %llu, %d retreats so far)\n", report.runs,
                   runScore, why, static_cast<unsigned long long>(run.sim().nextFrame()),
                   report.retreats);
    if (!menuBack) {
      if (run.sim().nextFrame() >= limit) break;
      report.message = "the menu did not return after run " + std::to_string(report.runs);
      return report;
    }
  }
  report.frames = run.sim().nextFrame();
  report.ok = true;
  return report;
}

}  // namespace solve
