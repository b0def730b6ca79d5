// A steady climb looks smooth: the ball and the camera are drawn between their
// last two physics steps, so the field moves in every frame, by amounts close
// to one another, at 60 Hz as at 144 Hz. Drawing only: a run traces the same
// with the drawn positions as without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/text/NumberText.h"
#include "tests/e2e/Runs.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;
using testing_support::WriteFile;

struct DrawnPath {
  std::map<std::uint64_t, double> ball, camera;  // drawn heights by frame
};

DrawnPath DrawnOf(const e2e::Run& run) {
  DrawnPath p;
  for (const json& d : run.Kind("drawn")) {
    const auto frame = d["frame"].get<std::uint64_t>();
    if (d["object"] == "Ball") p.ball[frame] = d["y"];
    if (d["object"] == "MainCamera") p.camera[frame] = d["y"];
  }
  return p;
}

struct Scroll {
  double smallest = INFINITY, largest = 0;
  int stillWhileTheBallMoves = 0;
  int ballFalls = 0;
};

// The camera's drawn step from each frame to the next, over frames (from, to].
Scroll ScrollOver(const DrawnPath& p, std::uint64_t from, std::uint64_t to) {
  Scroll s;
  for (std::uint64_t f = from + 1; f <= to; ++f) {
    EXPECT_TRUE(p.camera.contains(f) && p.camera.contains(f - 1) && p.ball.contains(f))
        << "frame " << f << " has no drawn positions";
    const double field = p.camera.at(f) - p.camera.at(f - 1);
    const double ball = p.ball.at(f) - p.ball.at(f - 1);
    if (std::fabs(field) < 1e-6 && std::fabs(ball) > 1e-6) ++s.stillWhileTheBallMoves;
    if (ball < 0) ++s.ballFalls;
    s.smallest = std::min(s.smallest, field);
    s.largest = std::max(s.largest, field);
  }
  return s;
}

void ExpectSmooth(const Scroll& s) {
  EXPECT_EQ(s.ballFalls, 0) << "a steady climb, as the test needs";
  EXPECT_EQ(s.stillWhileTheBallMoves, 0);
  EXPECT_GT(s.smallest, 0);
  EXPECT_LE(s.largest, 1.5 * s.smallest) << "smallest " << s.smallest << ", largest " << s.largest;
}

TEST(SmoothMotion, TheLevelOneReplayScrollsEveryFrameAlikeAt60Hz) {
  TempDir dir;
  const e2e::Run run =
      e2e::RunGame(dir / "data", e2e::ReplayFile("level01.input"), 161, {"--trace-drawn"});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  ExpectSmooth(ScrollOver(DrawnOf(run), 100, 160));
}

TEST(SmoothMotion, TapsEveryFifthOfASecondScrollEveryFrameAlikeAt144Hz) {
  constexpr double kRate = 144;
  TempDir dir;
  std::string script = "20 click PlayButton\n";
  int side = 0;
  for (double f = 40; f < kRate * 4; f += 0.2 * kRate, ++side)
    script += std::to_string(std::lround(f)) + (side % 2 ? " tap-right\n" : " tap-left\n");
  WriteFile(dir / "taps.input", script);
  // Frames 200 to 400: the second and third second of the climb, below the
  // first obstacle that blocks the middle of level 1.
  const e2e::Run run = e2e::RunGame(dir / "data", dir / "taps.input", 401,
                                    {"--trace-drawn", "--dt", engine::ShortestText(1 / kRate)});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  ExpectSmooth(ScrollOver(DrawnOf(run), 200, 400));
}

TEST(SmoothMotion, TracingWhereThingsAreDrawnChangesNothingElse) {
  TempDir dir;
  const auto script = e2e::ReplayFile("level01.input");
  const std::uint64_t frames = e2e::ReplayFrames(script);
  const e2e::Run plain = e2e::RunGame(dir / "plain", script, frames, {"--state-at", "300,700"});
  const e2e::Run drawn =
      e2e::RunGame(dir / "drawn", script, frames, {"--state-at", "300,700", "--trace-drawn"});
  ASSERT_EQ(plain.process.exitCode, 0) << plain.process.err;
  ASSERT_EQ(drawn.process.exitCode, 0) << drawn.process.err;
  std::vector<json> rest;
  for (const json& j : drawn.trace)
    if (j.value("ev", "") != "drawn") rest.push_back(j);
  EXPECT_EQ(rest, plain.trace);
  EXPECT_EQ(drawn.Kind("drawn").size(), 2 * frames) << "the ball and the camera, every frame";
}

}  // namespace
