// A long bot run: Infinity runs back to back, each climbed with the solver's
// look-ahead and planned ahead, with no error and a bounded set of live
// objects at every height; and the input it played, recorded, played again
// alone (bench/bot_bench) to the same runs, which is what its frame costs are
// measured on.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

struct BandRow {
  int from = 0;
  unsigned long frames = 0;
  unsigned long objects = 0;
};

TEST(Soak, BackToBackInfinityRunsStayErrorFreeWithBoundedLiveObjects) {
  testing_support::TempDir dir;
  // A light look-ahead: every continuation is a fork, slow under the address
  // sanitizer, and these runs need not climb far.
  const std::string record = (dir.path() / "bot.input").string();
  const auto r = testing_support::RunProgram(
      TAPCLIMB_SOLVE_BINARY,
      {"--bot", "2", "--period", "12", "--rollouts", "1", "--horizon", "60", "--run-height", "120",
       "--content", TAPCLIMB_CONTENT, "--record", record});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  std::istringstream lines(r.out);
  std::vector<BandRow> bands;
  int runs = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("bot: ", 0) == 0) {
      const auto at = line.find(" runs");
      runs = std::stoi(line.substr(line.rfind(", ", at) + 2, at));
    }
    BandRow b;
    int to = 0;
    double median = 0, p99 = 0, rss = 0;
    unsigned long components = 0;
    if (std::sscanf(line.c_str(), "%d-%d %lu %lf %lf %lu %lu %lf", &b.from, &to, &b.frames, &median,
                    &p99, &b.objects, &components, &rss) == 8)
      bands.push_back(b);
  }
  ASSERT_FALSE(bands.empty()) << r.out;
  // Runs end at 120 at the latest, so several follow one another in the time.
  EXPECT_GE(runs, 2) << "the runs should follow one another: " << r.out;
  // The game is deterministic, so the player never dies where its plan lived.
  EXPECT_NE(r.out.find(", 0 runs that ended against the plan"), std::string::npos) << r.out;
  // Streaming keeps the live set the same size however high the ball gets.
  for (const BandRow& b : bands)
    EXPECT_LE(b.objects, bands.front().objects * 3 / 2) << "height " << b.from << "\n" << r.out;

#ifdef TAPCLIMB_BOT_BENCH_BINARY
  // The recorded input replays through the game's own start-up (threaded
  // workers, a data folder) to every run's score under the bot...
  const auto replay = testing_support::RunProgram(TAPCLIMB_BOT_BENCH_BINARY, {record});
  EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
  const std::string scores = r.out.substr(r.out.find("run scores:") + 11);
  EXPECT_NE(replay.out.find("every run reached the score it reached under the bot:" +
                            scores.substr(0, scores.find('\n'))),
            std::string::npos)
      << r.out << replay.out;

  // ...and a session whose runs went otherwise is told apart.
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  const std::string tampered = (dir.path() / "tampered.input").string();
  std::ofstream(tampered) << std::regex_replace(text.str(), std::regex("# runs: \\d+"),
                                                "# runs: 9999");
  const auto other = testing_support::RunProgram(TAPCLIMB_BOT_BENCH_BINARY, {tampered});
  EXPECT_EQ(other.exitCode, 1) << other.out << other.err;
  EXPECT_NE(other.out.find("NOT the session the bot played"), std::string::npos) << other.out;
#endif
}

#ifdef TAPCLIMB_BOT_BENCH_BINARY
// A record's header lines are read strictly: a bad one is named with its file.
TEST(Soak, BotReplayRefusesAMalformedRecordNamingTheFile) {
  testing_support::TempDir dir;
  struct Case {
    const char* header;
    const char* why;
  };
  const Case cases[] = {
      {"# frames: 12x\n", "bad header line \"# frames: 12x\": expected a whole number"},
      {"# frames: 100\n# seed: -1\n", "bad header line \"# seed: -1\": expected a whole number"},
      {"# frames: 100\n# runs: 40 high\n",
       "bad header line \"# runs: 40 high\": expected scores S [S...]"},
      {"20 click ModeButton\n", "has no frames line"},
  };
  for (const Case& c : cases) {
    const std::string file = (dir.path() / "bad.input").string();
    std::ofstream(file) << c.header << "# save: {\"level\":1,\"bestScore\":0}\n";
    const auto r = testing_support::RunProgram(TAPCLIMB_BOT_BENCH_BINARY, {file});
    EXPECT_EQ(r.exitCode, 1) << c.header;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
}
#endif

}  // namespace
