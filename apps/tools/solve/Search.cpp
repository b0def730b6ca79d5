/*
 * Plays the game from its menu to a goal and back to the menu, recording the input that does it.
 * Solve climbs by asking Decide for one act per period; when the ball dies it drops the latest
 * decisions and has the driver replay the script up to the earlier frame, so the finished script
 * holds only the path that worked. ScriptText writes such a script out, LinesOf takes one over
 * from parsed input, and Replay runs one on a fresh simulation.
 */
#include "apps/tools/solve/Search.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

#include "apps/tools/solve/Lookahead.h"

namespace solve {

SearchResult Solve(const SimulationSetup& setup, const Goal& goal, const SearchOptions& options) {
  SearchResult result;
  Driver run(setup);
  // A failure still hands back the script and the simulated frame count reached so far.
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
  // Decision i starts at frame climbStart + i * period. The rebuild after a retreat depends on
  // this, so every decision must play exactly one period.
  std::vector<Act> decisions;
  int retreats = 0;
  int streak = 0;  // retreats since the search last got further than before
  std::size_t furthest = 0;
  std::uint64_t salt = 0;
  while (true) {
    Probe p = run.sim().Look();
    // Tested before death, so a goal that also ends play counts as success.
    if (Reached(goal, p)) break;
    if (p.dead || !p.playing) {
      if (++retreats > options.maxRetreats)
        return fail("gave up after " + std::to_string(options.maxRetreats) +
                    " retreats at height " + std::to_string(p.ballY));
      ++streak;
      // A new salt changes the key, so a retry from the same depth draws other continuations
      // instead of repeating those that led here.
      ++salt;
      // The streak is already raised, so successive retreats take back 12, 24, then 48 decisions.
      // With 30 decisions and a period of 4, the first leaves 18 and rebuilds 72 frames into the
      // climb.
      const std::size_t back =
          std::min<std::size_t>(decisions.size(), std::size_t{6} << std::min(streak, 3));
      decisions.resize(decisions.size() - back);
      if (options.verbose)
        std::fprintf(stderr, "died at %.1f (frame %llu): back %zu decisions\n", p.ballY,
                     static_cast<unsigned long long>(run.sim().nextFrame()), back);
      if (!run.RestoreTo(climbStart + decisions.size() * options.period)) return fail(run.error());
      continue;
    }
    // This limits the present path, menu included: a rebuild starts the frame number afresh, so
    // abandoned attempts count against maxRetreats instead.
    if (run.sim().nextFrame() > static_cast<std::uint64_t>(options.maxFrames))
      return fail("no way up within " + std::to_string(options.maxFrames) + " frames");

    // Hard spots get more tries: 8 rollouts grow to 16, 24 and at most 32 as the streak lengthens.
    const int rollouts = options.rollouts * (1 + std::min(streak, 3));
    const Decision d = Decide(run, goal, options, rollouts, decisions.size() * 131 + salt * 65537);
    if (!d.ok) return fail(run.error());
    result.forked = result.forked || d.forked;
    const Act best = d.act;
    const double bestValue = d.value;
    decisions.push_back(best);
    if (decisions.size() > furthest) {
      furthest = decisions.size();
      // The streak ends only at a new depth whose best continuation reaches the goal or outlasts
      // the horizon. Regaining lost ground, or going deeper while every continuation dies, keeps
      // the long retreats.
      if (bestValue >= Decision::kLivedThrough) streak = 0;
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
      // Left on i = 0, nothing on 1, right on 2, nothing on 3, then the same again.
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

// Each event becomes one line, such as "120 tap-left", in the order given; events sharing a frame
// get a line each.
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
        out << "key " << engine::KeyName(l.event.key);
        break;
      case engine::InputEvent::Kind::Pad:
        out << "pad " << engine::PadButtonName(l.event.button);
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
  // The count is a total from the fresh start, so events on that frame or later stay unplayed.
  while (sim.nextFrame() < frames) {
    std::vector<engine::InputEvent> events;
    // The script must be in frame order: a line whose frame has already passed is never matched
    // and holds back all those after it.
    while (next < script.size() && script[next].frame == sim.nextFrame())
      events.push_back(script[next++].event);
    if (!sim.Frame(events)) break;
  }
  end.frames = sim.nextFrame();
  end.probe = sim.Look("PlayButton");
  // This says only that the simulation started; it is also true where the engine stopped before
  // the frame count asked for.
  end.ok = true;
  return end;
}

}  // namespace solve
