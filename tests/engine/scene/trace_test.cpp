/*
 * Runs a headless engine with one Busy component and reads back the JSON lines of its trace.
 * RunOnce fixes the seed, runs 90 frames and returns the lines; one test parses them, the other
 * compares two runs. Those match only if no line holds the file's name or the wall clock.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/TestSupport.h"

using testing_support::ReadLines;
using testing_support::TempDir;

namespace {

// Uses the random source, timed routines, logging and preferences each frame.
class Busy : public engine::Behaviour {
  ENGINE_COMPONENT(Busy)
 protected:
  void OnStart() override { StartRoutine(Tick()); }
  void OnUpdate() override {
    auto& e = engine::Engine::Get();
    const int v = e.random().Range(0, 1000);
    // About one roll in seven is logged, 0 included; the fixed seed keeps the count the same in
    // each run.
    if (v % 7 == 0) engine::Log::Info("roll " + std::to_string(v));
  }
  engine::Routine Tick() {
    for (int i = 0; i < 3; ++i) {
      co_await engine::WaitSeconds(0.25);
      engine::Engine::Get().prefs().SetString("tick", std::to_string(i));
    }
  }
};

std::vector<std::string> RunOnce(const std::filesystem::path& traceFile) {
  engine::EngineConfig config;
  config.traceFile = traceFile.string();
  config.seed = 5;
  testing_support::HeadlessEngine h(config);
  h.world().CreateScene("S");
  h.world().CreateObject("busy")->AddComponent<Busy>();
  h.Frames(90);
  // The engine goes first, so the file is read only once its writer is gone.
  h.engine.reset();
  return ReadLines(traceFile);
}

TEST(Tracing, LogLinesAndPreferenceWritesAreStampedWithFrameAndGameTime) {
  TempDir dir;
  const auto lines = RunOnce(dir / "trace.jsonl");
  ASSERT_FALSE(lines.empty());
  int prefs = 0, logs = 0;
  for (const auto& line : lines) {
    const auto j = nlohmann::json::parse(line);
    ASSERT_TRUE(j.contains("frame") && j.contains("t") && j.contains("ev")) << line;
    EXPECT_EQ(line.rfind(R"({"frame":)", 0), 0u) << "frame, t and ev lead every line";
    if (j["ev"] == "prefs") {
      EXPECT_EQ(j["key"], "tick");
      // Writes are due at 0.25, 0.5 and 0.75 s; a wait ends on a frame, so each may be off by 1/60
      // s.
      EXPECT_NEAR(j["t"].get<double>(), 0.25 * (prefs + 1), 1.0 / 60 + 1e-9);
      ++prefs;
    }
    if (j["ev"] == "log") {
      EXPECT_EQ(j["level"], "info");
      EXPECT_EQ(j["text"].get<std::string>().rfind("roll ", 0), 0u);
      ++logs;
    }
  }
  EXPECT_EQ(prefs, 3);
  EXPECT_GT(logs, 0);
}

TEST(Tracing, TwoIdenticalRunsGiveIdenticalTraces) {
  TempDir dir;
  EXPECT_EQ(RunOnce(dir / "a.jsonl"), RunOnce(dir / "b.jsonl"));
}

}  // namespace
