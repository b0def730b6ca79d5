// The loading scene: the main scene loads behind the intro and is switched in
// only once both the load is ready and the intro has ended.

#include "game/screens/Start.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Backends.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "tests/support/TestSupport.h"

namespace {

using Json = nlohmann::json;

// A loading scene whose intro lasts show seconds, and a small main scene whose
// headless load is ready after load seconds.
struct LoadingRig {
  // Members initialise in declaration order, so the trace folder exists before Config hands its
  // path to the engine.
  LoadingRig(double show, double load) : h(Config(traceDir.path() / "trace.jsonl")) {
    RegisterGameComponents(h.engine->registry());
    engine::AddEngineSystems(*h.engine);
    h.engine->scenes().SetHeadlessLoadTime(load);
    // Show carries its event at the clip's very end: with show 0.1, OnShowEnd is due 0.1 s into
    // that state. The controller itself has no step from Idle to Show, so that move has to come
    // from outside it.
    h.AddContent(
        "Animation/TestIntro.json",
        Json{{"defaultState", "Idle"},
             {"states",
              {{{"name", "Idle"}, {"clip", {{"length", 1}, {"loop", true}}}},
               {{"name", "Show"},
                {"clip",
                 {{"length", show},
                  {"events", {{{"time", show}, {"operation", "GoToMainScene.OnShowEnd"}}}}}}}}}}
            .dump());
    h.AddContent("Scenes/MainScene.json", R"({"objects":[{"name":"MainThing"}]})");
    std::string error;
    // A fatal ASSERT cannot be used in a constructor, so a failed load only records a failure
    // here; tests check the driver before they use it.
    EXPECT_TRUE(h.LoadScene("Start", R"({"objects":[{"name":"Intro","components":[
        {"type":"Animator","controller":"Animation/TestIntro"},
        {"type":"GoToMainScene","animator":"Intro"}]}]})",
                            &error))
        << error;
    driver = h.world().FindObjectOfType<GoToMainScene>();
  }
  static engine::EngineConfig Config(const std::filesystem::path& trace) {
    engine::EngineConfig config;
    config.traceFile = trace.string();
    return config;
  }
  // Takes log events of every level, so an unexpected error line would also upset a comparison
  // with this list. Lines that are not valid JSON are passed over.
  std::vector<std::string> InfoLines() const {
    std::vector<std::string> out;
    for (const std::string& line : testing_support::ReadLines(traceDir.path() / "trace.jsonl")) {
      Json j = Json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("ev", "") == "log") out.push_back(j.value("text", ""));
    }
    return out;
  }
  bool MainLoaded() { return h.engine->scenes().IsLoaded("MainScene"); }

  // Must stay above h: it is built first for the trace path and destroyed last, after the engine
  // that writes into it.
  testing_support::TempDir traceDir;
  testing_support::HeadlessEngine h;
  engine::Handle<GoToMainScene> driver;
};

TEST(LoadingScene, SwitchesInOnlyOnceTheLoadIsReadyAndTheIntroHasEnded) {
  struct Case {
    const char* name;
    double show, load;
  } cases[] = {{"intro ends first", 0.1, 0.5}, {"load ready first", 0.5, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadingRig rig(c.show, c.load);
    ASSERT_TRUE(rig.driver);
    // -1 means not seen yet; each number is set once, to the first frame in which its condition
    // was observed.
    int readyFrame = -1, endFrame = -1, loadedFrame = -1;
    for (int frame = 0; frame < 200 && loadedFrame < 0; ++frame) {
      rig.h.Frames(1);
      // Tested before the driver is touched, because the driver goes away with the loading scene
      // once the main scene is in.
      if (rig.MainLoaded()) {
        loadedFrame = frame;
        break;
      }
      GoToMainScene& d = *rig.driver;
      if (readyFrame < 0 && d.canShow) readyFrame = frame;
      if (endFrame < 0 && d.showEnd) endFrame = frame;
      if (d.canShow) {
        ASSERT_NE(d.loadOperation(), nullptr);
        // Held at 0.9 behind the gate until the intro has ended as well.
        EXPECT_FLOAT_EQ(d.loadOperation()->progress(), 0.9f);
      }
    }
    ASSERT_GE(readyFrame, 0);
    ASSERT_GE(endFrame, 0);
    ASSERT_GE(loadedFrame, 0);
    const int later = std::max(readyFrame, endFrame);
    // Both orders must really occur, or one case would prove nothing: the first needs ready after
    // end, the second needs ready no later than end.
    EXPECT_EQ(readyFrame > endFrame, std::string(c.name) == "intro ends first")
        << "ready at " << readyFrame << ", intro ended at " << endFrame;
    // The gate opens in the frame after both hold, and the scene comes in at the
    // next frame's start.
    EXPECT_GT(loadedFrame, later);
    // If the later condition is first seen in frame 30, only frames 31 and 32 are accepted.
    EXPECT_LE(loadedFrame, later + 2);

    // The main scene is made active and the loading scene goes, with its driver.
    EXPECT_EQ(rig.h.world().activeScene()->name(), "MainScene");
    EXPECT_EQ(rig.h.engine->scenes().GetSceneByName("Start"), nullptr);
    EXPECT_FALSE(rig.driver);
    EXPECT_NE(rig.h.world().Find("MainThing"), nullptr);
    // A few more frames show that nothing of the old scene lingers and that no further log line
    // appears.
    rig.h.Frames(3);
    EXPECT_EQ(rig.h.world().scenes().size(), 1u);
    EXPECT_EQ(rig.InfoLines(), (std::vector<std::string>{"Pro :0"}))
        << "one progress line, right after the load starts";
  }
}

// The load alone must not open the gate: canShow becomes true, yet the loading scene stays active.
TEST(LoadingScene, WithoutTheIntroEndTheMainSceneIsNeverShown) {
  LoadingRig rig(100, 0.05);  // an intro that never ends within the run
  rig.h.Frames(120);
  EXPECT_TRUE(rig.driver->canShow);
  EXPECT_FALSE(rig.MainLoaded());
  EXPECT_EQ(rig.h.world().activeScene()->name(), "Start");
}

// 0.9f widened to double is about 0.89999998, so text made from the double's digits would not
// match; the result must be the shortest one that fits the float.
TEST(LoadingScene, ProgressIsWrittenInItsShortestForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0, "0"}, {0.9f, "0.9"}, {1, "1"}, {0.25f, "0.25"}, {0.1f, "0.1"}};
  for (const Case& c : cases) EXPECT_EQ(GoToMainScene::FormatProgress(c.value), c.text);
}

TEST(LoadingScene, TheMainScenesCoverRemovesItselfWhenItsHideAnimationEnds) {
  testing_support::HeadlessEngine h;
  RegisterGameComponents(h.engine->registry());
  engine::AddEngineSystems(*h.engine);
  // Hide is the default state, so the clip needs no trigger, and its event sits at the end of the
  // 0.2 s.
  h.AddContent("Animation/Hide.json", R"({"defaultState":"Hide","states":[{"name":"Hide",
      "clip":{"length":0.2,"events":[{"time":0.2,"operation":"StartDummy.OnHideEnd"}]}}]})");
  std::string error;
  ASSERT_TRUE(h.LoadScene("Main", R"({"objects":[
      {"name":"Cover","components":[{"type":"Animator","controller":"Animation/Hide"},
                                    {"type":"StartDummy"}],"children":[{"name":"Title"}]},
      {"name":"Menu"}]})",
                          &error))
      << error;
  // The cover must outlast 6 frames and be gone after 16, so the 0.2 s event has to fall between
  // them. That holds for frame times from about 0.0125 s to 0.033 s.
  h.Frames(6);
  EXPECT_NE(h.world().Find("Cover"), nullptr);
  h.Frames(10);
  EXPECT_EQ(h.world().Find("Cover"), nullptr);
  // The child goes with its parent, while the sibling Menu stays.
  EXPECT_EQ(h.world().Find("Title"), nullptr);
  EXPECT_NE(h.world().Find("Menu"), nullptr);
}

}  // namespace
