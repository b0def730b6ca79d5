/*
 * Checks in which frame a suspended coroutine resumes, for waits on time, frames, the end of a
 * frame and a condition, and that routines end with their object. The fixture puts one component
 * into a headless world; a test starts a routine on it, steps the engine with Frames and compares
 * the log. Frame numbers start at 0, so Frames(n) on a new engine runs frames 0 to n-1.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using engine::EndOfFrame;
using engine::NextFrame;
using engine::Routine;
using engine::WaitSeconds;
using engine::WaitWhile;

namespace {

// Runs a routine that notes the frame at which it passes each wait.
class Waiter : public engine::Behaviour {
  ENGINE_COMPONENT(Waiter)
 public:
  std::vector<std::string> log;
  bool gate = true;

  // The coroutine holds the this pointer, not a copy of the Waiter, so it must not be resumed once
  // the component is gone.
  Routine Seconds(double s) {
    log.push_back("begin@" + Frame());
    co_await WaitSeconds(s);
    log.push_back("after@" + Frame());
  }
  Routine Frames() {
    log.push_back("begin@" + Frame());
    co_await NextFrame();
    log.push_back("next@" + Frame());
    co_await NextFrame();
    log.push_back("next@" + Frame());
  }
  Routine EndFrame() {
    co_await EndOfFrame();
    // The suffix shows whether OnUpdate has run since the test last cleared the flag.
    log.push_back("end@" + Frame() + (updated ? "+updated" : ""));
  }
  Routine While() {
    co_await WaitWhile([this] { return gate; });
    log.push_back("released@" + Frame());
  }
  bool updated = false;

 protected:
  void OnUpdate() override { updated = true; }

 private:
  static std::string Frame() { return std::to_string(engine::Engine::Get().time().frameCount); }
};

struct Routines : ::testing::Test {
  testing_support::HeadlessEngine h;
  Waiter* waiter = nullptr;
  void SetUp() override {
    h.world().CreateScene("Test");
    waiter = h.world().CreateObject("w")->AddComponent<Waiter>();
  }
};

TEST_F(Routines, StartingRunsAtOnceUpToTheFirstWait) {
  waiter->StartRoutine(waiter->Seconds(1.0));
  EXPECT_EQ(waiter->log, std::vector<std::string>{"begin@0"});
}

TEST_F(Routines, WaitSecondsResumesInTheFirstFrameThatReachesTheTime) {
  // 1/60 s frames: one second later is frame 60.
  waiter->StartRoutine(waiter->Seconds(1.0));
  // Runs frames 0 to 59. The last one shows 59/60 s, just short of the second, so the log still
  // holds only the begin entry.
  h.Frames(60);
  EXPECT_EQ(waiter->log.size(), 1u);
  h.Frames(1);
  EXPECT_EQ(waiter->log.back(), "after@60");
}

TEST_F(Routines, WaitSecondsCountsGameTimeSoTimeScaleZeroHoldsIt) {
  waiter->StartRoutine(waiter->Seconds(0.1));
  h.engine->time().timeScale = 0;
  h.Frames(30);
  EXPECT_EQ(waiter->log.size(), 1u);
  h.engine->time().timeScale = 1;
  // Runs frames 30 to 39. The clock stood still until frame 30, and 0.1 s is six frames of 1/60 s:
  // 30 + 6 = 36.
  h.Frames(10);
  EXPECT_EQ(waiter->log.back(), "after@36");
}

TEST_F(Routines, NextFrameWaitsExactlyOneFrame) {
  h.Frames(3);  // between frames the clock still shows the last frame, 2
  waiter->StartRoutine(waiter->Frames());
  h.Frames(3);
  EXPECT_EQ(waiter->log, (std::vector<std::string>{"begin@2", "next@3", "next@4"}));
}

TEST_F(Routines, EndOfFrameResumesAfterThePerFrameStepsOfTheSameFrame) {
  h.Frames(1);
  // Frame 0 has already set the flag; clearing it makes "+updated" prove that the update of frame
  // 1 ran first.
  waiter->updated = false;
  waiter->StartRoutine(waiter->EndFrame());
  h.Frames(1);
  EXPECT_EQ(waiter->log, std::vector<std::string>{"end@1+updated"});
}

TEST_F(Routines, WaitWhileChecksOncePerFrame) {
  waiter->StartRoutine(waiter->While());
  h.Frames(2);
  EXPECT_TRUE(waiter->log.empty());
  waiter->gate = false;
  h.Frames(1);
  EXPECT_EQ(waiter->log, std::vector<std::string>{"released@2"});
  waiter->StartRoutine(waiter->While());  // the condition no longer holds: no wait at all
  EXPECT_EQ(waiter->log.size(), 2u);
}

TEST_F(Routines, DeactivatingTheObjectStopsItsRoutinesForGood) {
  // The wait is three frames long, so either run of ten frames below would log an "after" entry if
  // the routine were merely paused.
  waiter->StartRoutine(waiter->Seconds(0.05));
  waiter->gameObject()->SetActive(false);
  h.Frames(10);
  waiter->gameObject()->SetActive(true);
  h.Frames(10);
  EXPECT_EQ(waiter->log, std::vector<std::string>{"begin@0"});
  EXPECT_EQ(h.world().routineCount(), 0u);
}

TEST_F(Routines, DestroyingTheObjectStopsItsRoutines) {
  waiter->StartRoutine(waiter->Seconds(0.05));
  h.world().Destroy(waiter->gameObject());
  h.Frames(10);  // must not resume into a destroyed behaviour
  // Only the world's count is read here, since waiter points into the destroyed object.
  EXPECT_EQ(h.world().routineCount(), 0u);
}

}  // namespace
