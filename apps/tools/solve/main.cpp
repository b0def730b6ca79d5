// tapclimb-solve: finds tap timings that climb a level (or Infinity to a
// height) on the headless game and writes them as an input script.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "apps/tools/solve/Bot.h"
#include "apps/tools/solve/Search.h"
#include "engine/text/NumberText.h"

// Parses the options and then takes one of two ways. With --bot it plays a session, prints the
// statistics and returns from inside that branch; otherwise it searches for a script, replays it
// as a check and only then writes it. The exit code is 0 on success, 1 when the session, the
// search, the check or a write fails, and 2 for a bad command line.
int main(int argc, char** argv) {
  CLI::App cli{
      "Finds tap timings that take the ball through a level, or in Infinity mode to a height, "
      "and writes them as an input script for `tapclimb --input`."};
  int level = 0;
  bool infinity = false;
  int height = 200;
  int best = 0;
  std::string out;
  std::string content;
  std::uint64_t seed = 1;
  solve::SearchOptions options;
  // hardware_concurrency() may return 0 when the count is unknown; max keeps at least one job.
  options.parallel = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Zero stands for "no --bot": the option's range starts at 0.01, so a given value is above it.
  double botMinutes = 0;
  auto* botOpt =
      cli.add_option("--bot", botMinutes,
                     "play Infinity runs back to back for this many minutes of game time and "
                     "report frame cost, live objects and memory per 100 units of height")
          ->check(CLI::Range(0.01, 600.0));
  int runHeight = 0;
  cli.add_option("--run-height", runHeight,
                 "--bot: a run that reaches this score stops tapping and ends (default: each run "
                 "climbs as high as the bot can take it)")
      ->check(CLI::Range(1, 100000));
  std::string recordPath;
  cli.add_option("--record", recordPath,
                 "--bot: write the input the bot played as an input script to FILE (with the "
                 "score each run reached), to play the session again without the planner")
      ->type_name("FILE")
      ->needs(botOpt);
  auto* levelOpt =
      cli.add_option("--level", level, "the level to climb (1-20)")->check(CLI::Range(1, 99));
  auto* infOpt = cli.add_flag("--infinity", infinity, "climb in Infinity mode");
  // Together the three exclusions let at most one of --level, --infinity and --bot through; the
  // check after parsing catches the case of none.
  levelOpt->excludes(infOpt);
  botOpt->excludes(levelOpt);
  botOpt->excludes(infOpt);
  cli.add_option("--height", height, "Infinity: the score to climb above (default 200)")
      ->check(CLI::Range(1, 100000));
  cli.add_option("--best", best, "Infinity: the stored best score (default 0)")
      ->check(CLI::Range(0, 100000));
  cli.add_option("--seed", seed, "the game's random seed (default 1)");
  cli.add_option("--content", content, "content root (default: found like the game finds it)");
  cli.add_option("--out", out, "where to write the input script (default: standard output)");
  cli.add_option("--period", options.period, "frames between decisions (default 4)")
      ->check(CLI::Range(1, 60));
  cli.add_option("--horizon", options.horizon, "frames each decision looks ahead (default 96)")
      ->check(CLI::Range(4, 2000));
  cli.add_option("--rollouts", options.rollouts, "random continuations per choice (default 8)")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--jobs", options.parallel, "forked copies at a time (default: the cores)")
      ->check(CLI::Range(1, 512));
  cli.add_option("--search-seed", options.seed, "the search's own random seed (default 1)");
  cli.add_flag("--verbose", options.verbose, "report retreats on standard error");
  try {
    cli.parse(argc, argv);
    // Level 0 can only mean that --level was left out, as its range starts at 1. Thrown inside the
    // try so that it is reported like any other parse error.
    if (!infinity && level == 0 && botMinutes == 0)
      throw CLI::ValidationError("--level", "give --level N or --infinity");
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error text and gives 0 for a request such as --help; other
    // results all become 2.
    return cli.exit(e) == 0 ? 0 : 2;
  }

  solve::SimulationSetup setup;
  setup.content = content;
  setup.seed = seed;
  if (botMinutes > 0) {
    // A lighter look-ahead than the solver's, since the bot plays for long
    // stretches; the planner's retreats make up for it. The solver's horizon
    // stays: shorter ones do not see a narrow gap coming in time.
    if (cli.get_option("--period")->count() == 0) options.period = 6;
    // count() tells whether the option was on the command line, so an explicit --rollouts 8 stays
    // 8 although it equals the default, while leaving it out gives 3. The period works the same
    // way.
    if (cli.get_option("--rollouts")->count() == 0) options.rollouts = 3;
    // The session starts from a record at level 1; --best 50 gives {"level":1,"bestScore":50}.
    setup.saveRecord = R"({"level":1,"bestScore":)" + std::to_string(best) + "}";
    const auto t0 = std::chrono::steady_clock::now();
    solve::BotOptions bot;
    bot.minutes = botMinutes;
    bot.search = options;
    bot.runHeight = runHeight;
    bot.record = !recordPath.empty();
    // Refused before the session rather than after it: it can take an hour.
    std::ofstream recordFile;
    if (bot.record) {
      // Opening with trunc empties an existing file at once, so a session that fails later leaves
      // it empty. Binary mode keeps the line ends the same on each platform.
      recordFile.open(recordPath, std::ios::binary | std::ios::trunc);
      if (!recordFile) {
        std::cerr << "tapclimb-solve: --record: " << recordPath
                  << ": cannot write the input script\n";
        return 1;
      }
    }
    const solve::BotReport report = solve::RunBot(setup, bot);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!report.ok) {
      std::cerr << "tapclimb-solve: --bot: " << report.message << '\n';
      return 1;
    }
    // Dividing by 3600 gives minutes only at 60 frames a second, which is the default dt that
    // setup keeps here: 7200 frames print as 2.0 minutes. Another frame time would need another
    // divisor.
    std::printf("bot: %llu frames (%.1f minutes of game time) in %.1f s, %d runs, best score %d\n",
                static_cast<unsigned long long>(report.frames),
                static_cast<double>(report.frames) / 3600.0, seconds, report.runs,
                report.bestScore);
    std::printf(
        "planning: %d retreats, %d runs with no way on found, %d runs that ended against "
        "the plan\n",
        report.retreats, report.lost, report.surprises);
    std::printf("%-10s %8s %11s %11s %8s %11s %9s\n", "height", "frames", "median_us", "p99_us",
                "objects", "components", "rss_MiB");
    for (const auto& b : report.bands) {
      // Heights without a frame get no row. Band 3 is labelled 300-399; the percentiles are scaled
      // from seconds to microseconds, so 0.002 prints as 2000.0, and the memory from KiB to MiB.
      if (b.frames == 0) continue;
      std::printf("%4d-%-5d %8llu %11.1f %11.1f %8zu %11zu %9.1f\n", b.band * 100,
                  b.band * 100 + 99, static_cast<unsigned long long>(b.frames),
                  b.Percentile(0.5) * 1e6, b.Percentile(0.99) * 1e6, b.maxObjects, b.maxComponents,
                  static_cast<double>(b.maxResidentKb) / 1024.0);
    }
    std::printf("run scores:");
    for (int score : report.runScores) std::printf(" %d", score);
    std::printf("\n");
    std::printf("rss_MiB per minute:");
    for (long kb : report.residentKbPerMinute)
      std::printf(" %.1f", static_cast<double>(kb) / 1024.0);
    std::printf("\n");
    if (bot.record) {
      std::string header = "Written by tapclimb-solve --bot " + engine::ShortestText(botMinutes) +
                           " --best " + std::to_string(best) + " --seed " + std::to_string(seed) +
                           ": the input the bot played.\n";
      header += "Run with: --scene MainScene --seed " + std::to_string(seed) + " --frames " +
                std::to_string(report.frames) + ", from a data directory whose save record is " +
                setup.saveRecord + ".\n";
      // The same facts as in the sentence above, now one "key: value" pair to a line.
      header += "frames: " + std::to_string(report.frames) + "\n";
      header += "save: " + setup.saveRecord + "\n";
      header += "seed: " + std::to_string(seed) + "\n";
      // What a replay of the session must reach again, run by run.
      header += "runs:";
      for (int score : report.runScores) header += " " + std::to_string(score);
      header += "\n";
      recordFile << solve::ScriptText(report.played, header);
      // Closed before the test because the stream buffers its output: an error such as a full disk
      // may only show when the rest is flushed.
      recordFile.close();
      if (!recordFile) {
        std::cerr << "tapclimb-solve: --record: " << recordPath
                  << ": cannot write the input script\n";
        return 1;
      }
    }
    return 0;
  }
  // The goal carries no level number. In level mode the game learns its level from the save record
  // below.
  solve::Goal goal;
  goal.infinity = infinity;
  goal.height = height;
  // --level 3 gives {"level":3,"bestScore":0}, and --infinity --best 50 gives
  // {"level":1,"bestScore":50}. The string is kept because the script's header quotes the same
  // record the search started from.
  const std::string record = infinity
                                 ? R"({"level":1,"bestScore":)" + std::to_string(best) + "}"
                                 : R"({"level":)" + std::to_string(level) + R"(,"bestScore":0})";
  setup.saveRecord = record;

  const auto t0 = std::chrono::steady_clock::now();
  const solve::SearchResult found = solve::Solve(setup, goal, options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!found.solved) {
    std::cerr << "tapclimb-solve: " << (infinity ? "Infinity" : "level " + std::to_string(level))
              << ": not solved: " << found.message << '\n';
    return 1;
  }
  // A fresh run of the script must end where the search did.
  const solve::ReplayEnd end = solve::Replay(setup, found.script, found.frames);
  // Both modes must end with the menu shown. Infinity then needs a stored best strictly above the
  // goal, so with --height 200 a best of 200 fails and 201 passes; level mode needs the saved
  // level to have moved off the one it started at.
  const bool expected =
      end.ok && end.probe.menu && (infinity ? end.probe.best > height : end.probe.level != level);
  if (!expected) {
    std::cerr << "tapclimb-solve: the script found does not replay to the same end (" << end.message
              << (end.probe.menu ? "menu shown" : "menu not shown") << ", level " << end.probe.level
              << ", best score " << end.probe.best << ")\n";
    return 1;
  }

  // Nothing is written before this point, so a script that failed the check never reaches the
  // output.
  std::string header = "Written by tapclimb-solve " +
                       std::string(infinity ? "--infinity --height " + std::to_string(height) +
                                                  " --best " + std::to_string(best)
                                            : "--level " + std::to_string(level)) +
                       " --seed " + std::to_string(seed) + ".\n";
  header += "Run with: --scene MainScene --seed " + std::to_string(seed) + " --frames " +
            std::to_string(found.frames) + ", from a data directory whose save record is " +
            record + ".\n";
  // Repeats the frame count and the record on lines of their own, apart from the sentence meant
  // for reading.
  header += "frames: " + std::to_string(found.frames) + "\n";
  header += "save: " + record + "\n";
  const std::string text = solve::ScriptText(found.script, header);
  // Without --out the script is all that goes to standard output; messages and the closing summary
  // use standard error, so the output can be piped or redirected.
  if (out.empty()) {
    std::cout << text;
  } else {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
      std::cerr << "tapclimb-solve: " << out << ": cannot write the script\n";
      return 1;
    }
  }
  // The end state comes from the replay, not from the search, so it shows what the written script
  // reached.
  std::cerr << "tapclimb-solve: " << (infinity ? "Infinity" : "level " + std::to_string(level))
            << ": " << found.message << "; " << found.simulated << " frames simulated in "
            << seconds << " s" << (found.forked ? " (forked snapshots)" : " (prefix replays)")
            << "; end: score " << end.probe.score << ", best score " << end.probe.best << ", level "
            << end.probe.level << '\n';
  return 0;
}
