// The level solver on the real content: the search is deterministic, so the
// same level and seed give the same taps as the committed replay. A fault in
// how forked continuations hand back their outcomes (a result given to the
// wrong choice, a lost copy) changes the taps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

// The script's event lines, without its comment header.
std::string EventLines(std::istream& in) {
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out += line + '\n';
  return out;
}

TEST(Solver, FindsTheCommittedReplayOfLevel1Again) {
  const auto r = testing_support::RunProgram(TAPCLIMB_SOLVE_BINARY,
                                             {"--level", "1", "--content", TAPCLIMB_CONTENT});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("level 2"), std::string::npos)
      << "the replay check ends at level 2: " << r.err;
  std::istringstream found(r.out);
  std::ifstream committed(std::string(TAPCLIMB_REPLAYS) + "/level01.input");
  ASSERT_TRUE(committed) << "missing committed replay";
  EXPECT_EQ(EventLines(found), EventLines(committed));
}

TEST(Solver, BadArgumentsExitTwoNamingTheFlag) {
  const struct {
    std::vector<std::string> args;
    std::string names;
  } cases[] = {
      {{"--level", "0"}, "--level"},
      {{"--level", "3", "--infinity"}, "--infinity"},
      {{"--bot", "2", "--level", "3"}, "--level"},
      {{"--bot", "2", "--run-height", "0"}, "--run-height"},
      {{}, "--level"},
  };
  for (const auto& c : cases) {
    const auto r = testing_support::RunProgram(TAPCLIMB_SOLVE_BINARY, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.names;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
  }
}

}  // namespace
