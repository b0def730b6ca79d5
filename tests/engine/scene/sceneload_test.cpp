/*
 * Checks scene loads that run over several frames: when progress moves, what the activation gate
 * holds back, and how failures, unloading and prepared scenes behave. The load time is set in game
 * time, so a load falls due at a fixed frame however fast the worker is. A test starts a load,
 * steps frames and reads the operation's state; objects enter the world only on activation.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/TestComponents.h"
#include "tests/support/TestSupport.h"

namespace {

// The Recorder in Next.json writes "loaded:create" to the journal when it is created, which lets a
// test see when the objects come to life.
struct AsyncLoad : ::testing::Test {
  testing_support::HeadlessEngine h;
  void SetUp() override {
    test_components::RegisterTestComponents(h.engine->registry());
    h.AddContent("Scenes/Next.json", R"({"objects": [{"name": "Loaded",
        "components": [{"type": "Recorder", "label": "loaded"}]}]})");
    h.engine->scenes().SetHeadlessLoadTime(0.1);  // six frames of 1/60 s
  }
};

TEST_F(AsyncLoad, GateHoldsProgressAtNineTenthsUntilItOpens) {
  auto op = h.engine->scenes().LoadSceneAsync("Next");
  // Has to be set before the due frame, since a load whose gate is open finishes in that very
  // frame.
  op->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  // Runs frames 0 to 5; the seventh frame is number 6 and shows 6/60 = 0.1 s.
  h.Frames(6);
  EXPECT_FLOAT_EQ(op->progress(), 0.0f) << "the parse result is due at 0.1 s, frame 6";
  h.Frames(1);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  h.Frames(20);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(h.world().Find("Loaded"), nullptr) << "no object exists while the gate is closed";
  EXPECT_FALSE(h.engine->scenes().IsLoaded("Next"));

  op->allowSceneActivation = true;
  // Emptied so that the front entry is the first one written after the gate opens.
  test_components::Journal().clear();
  h.Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_TRUE(h.engine->scenes().IsLoaded("Next"));
  EXPECT_NE(h.world().Find("Loaded"), nullptr);
  EXPECT_EQ(test_components::Journal().front(), "loaded:create");
}

TEST_F(AsyncLoad, TemplatesAndAssetsArePreparedBeforeTheGateOpens) {
  h.AddContent("Prefabs/Thing.json", R"({"name": "Thing", "children": [{"name": "Part"}]})");
  h.AddContent("Animation/Idle.json",
               R"({"defaultState": "Idle", "states": [{"name": "Idle", "clip": {"length": 1}}]})");
  // Needs two further files, a template and an animator controller, so the worker has more to
  // fetch than the scene itself.
  h.AddContent("Scenes/Prepared.json", R"({"objects": [{"name": "Copy", "template": "Prefabs/Thing",
      "components": [{"type": "Animator", "controller": "Animation/Idle"}]}]})");
  auto op = h.engine->scenes().LoadSceneAsync("Prepared");
  op->allowSceneActivation = false;
  while (op->progress() < 0.9f && !op->isDone()) h.Frames(1);
  // The files go; the build behind the gate must find what the worker loaded.
  const auto root = h.engine->resources().root();
  // With the files gone, a build that went back to the disk would fail, so success shows that both
  // came from memory.
  std::filesystem::remove(root / "Prefabs/Thing.json");
  std::filesystem::remove(root / "Animation/Idle.json");
  op->allowSceneActivation = true;
  h.Frames(1);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed()) << op->error();
  engine::GameObject* copy = h.world().Find("Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->FindChild("Part"), nullptr);
  ASSERT_NE(copy->GetComponent<engine::Animator>(), nullptr);
  EXPECT_EQ(copy->GetComponent<engine::Animator>()->controllerName(), "Idle");
}

TEST_F(AsyncLoad, SameFramesGiveTheSameResultEveryRun) {
  // The worker may be slow: the main loop waits for it at the due frame.
  for (int run = 0; run < 5; ++run) {
    // A new engine for each run starts at frame 0 with an empty cache. Its scene names no
    // component, so no test types need registering.
    testing_support::HeadlessEngine other;
    other.AddContent("Scenes/Next.json", R"({"objects": [{"name": "Loaded"}]})");
    other.engine->scenes().SetHeadlessLoadTime(0.05);
    auto op = other.engine->scenes().LoadSceneAsync("Next");
    int frames = 0;
    // The bound of 100 ends the test with a wrong count, instead of a hang, if the load never
    // finishes.
    while (!op->isDone() && frames < 100) {
      other.Frames(1);
      ++frames;
    }
    // 0.05 s is three frames of 1/60 s, and frames 0, 1, 2 and 3 make four calls.
    EXPECT_EQ(frames, 4) << "due at 0.05 s: ready in frame 3, done in that same frame";
  }
}

TEST_F(AsyncLoad, AMissingOrBrokenSceneReportsAndFinishes) {
  h.AddContent("Scenes/Broken.json", R"({"objects": [ {,} ]})");
  for (const char* name : {"Missing", "Broken"}) {
    // Starting the load does not fail, even for a missing file. The error shows up on the
    // operation, which still becomes done, so code that waits for isDone does not wait forever.
    auto op = h.engine->scenes().LoadSceneAsync(name);
    h.Frames(10);
    EXPECT_TRUE(op->isDone()) << name;
    EXPECT_TRUE(op->failed()) << name;
    EXPECT_NE(op->error().find(std::string(name) + ".json"), std::string::npos) << op->error();
  }
}

TEST_F(AsyncLoad, UnloadRemovesTheSceneAndItsObjects) {
  std::string error;
  ASSERT_TRUE(h.LoadScene("First", R"({"objects": [{"name": "Intro"}]})", &error)) << error;
  // The load adds Next beside First instead of replacing it, so both scenes are there until First
  // is unloaded.
  auto op = h.engine->scenes().LoadSceneAsync("Next");
  while (!op->isDone()) h.Frames(1);
  h.engine->scenes().SetActiveScene(h.engine->scenes().GetSceneByName("Next"));
  h.engine->scenes().UnloadScene("First");
  // Find and IsLoaded no longer see the scene right after the call; the list of scenes is checked
  // only after another frame.
  EXPECT_EQ(h.world().Find("Intro"), nullptr);
  EXPECT_FALSE(h.engine->scenes().IsLoaded("First"));
  h.Frames(1);
  EXPECT_EQ(h.world().scenes().size(), 1u);
  EXPECT_EQ(h.world().activeScene()->name(), "Next");
}

// The start-up check builds the main scene it checks; the load that follows
// takes that scene instead of reading the file again, at once or behind the
// gate at the same frame as a read one, and only once.
TEST_F(AsyncLoad, APreparedSceneIsTakenInsteadOfTheFileOnce) {
  // Shares the name Next with the file, since the name is what a load asks for, but holds
  // FromCheck where the file has Loaded. The object found thus tells which source was used.
  auto prepared = [] {
    auto scene = std::make_unique<engine::Scene>("Next");
    engine::GameObject* o = scene->CreateObject("FromCheck");
    o->AddComponent<test_components::Recorder>()->label = "checked";
    return scene;
  };
  h.engine->scenes().Prepare(prepared());
  std::string error;
  ASSERT_TRUE(h.engine->scenes().LoadScene("Next", error)) << error;
  EXPECT_NE(h.world().Find("FromCheck"), nullptr);
  EXPECT_EQ(h.world().Find("Loaded"), nullptr);
  // The label was set after AddComponent returned and still appears in the entry, so the create
  // step runs when the scene enters the world, not while it is being prepared.
  EXPECT_EQ(test_components::Journal().back(), "checked:create");

  // The first load used up the earlier scene, so the asynchronous one needs another.
  h.engine->scenes().Prepare(prepared());
  auto op = h.engine->scenes().LoadSceneAsync("Next");
  h.Frames(6);
  EXPECT_FLOAT_EQ(op->progress(), 0.0f) << "ready when a read scene is, at 0.1 s";
  h.Frames(1);
  EXPECT_TRUE(op->isDone());
  ASSERT_EQ(h.world().scenes().size(), 2u);
  // Two scenes named Next are loaded now, each with a FromCheck, so the newest is searched
  // directly; a search of the whole world could find the older object.
  EXPECT_NE(h.world().scenes().back()->FindPath("FromCheck"), nullptr);

  // Taken once: the next load reads the file.
  ASSERT_TRUE(h.engine->scenes().LoadScene("Next", error)) << error;
  EXPECT_NE(h.world().scenes().back()->FindPath("Loaded"), nullptr);
}

}  // namespace
