// A long bot run: Infinity runs back to back, each climbed with the solver's
// look-ahead and planned ahead, with no error and a bounded set of live
// objects at every height.
#include <gtest/gtest.h>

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
  const auto r = testing_support::RunProgram(
      TAPCLIMB_SOLVE_BINARY, {"--bot", "2", "--period", "12", "--rollouts", "1", "--horizon", "60",
                              "--run-height", "120", "--content", TAPCLIMB_CONTENT});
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
}

}  // namespace
