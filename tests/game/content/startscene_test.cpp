// The shipped loading scene over the built content: its intro plays to its end,
// the main scene comes in behind it and starts, and the main scene's cover fades
// out and removes itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Backends.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/core/App.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(StartSceneContent, TheIntroPlaysThenTheMainSceneStartsUnderAFadingCover) {
  testing_support::TempDir traceDir;
  engine::EngineConfig config;
  config.contentRoot = TAPCLIMB_CONTENT;
  config.traceFile = (traceDir.path() / "trace.jsonl").string();
  testing_support::HeadlessEngine h(config);
  RegisterGameComponents(h.engine->registry());
  engine::AddEngineSystems(*h.engine);
  std::string error;
  ASSERT_TRUE(h.engine->scenes().LoadScene("Start", error)) << error;

  int loaded = -1;
  for (int frame = 0; frame < 200; ++frame) {
    h.Frames(1);
    if (h.engine->scenes().IsLoaded("MainScene")) {
      loaded = frame;
      break;
    }
  }
  // The intro lasts 1.5 s (90 frames); the load is ready long before.
  EXPECT_GE(loaded, 90);
  EXPECT_LE(loaded, 93);
  h.Frames(2);
  EXPECT_EQ(h.world().activeScene()->name(), "MainScene");
  EXPECT_EQ(h.engine->scenes().GetSceneByName("Start"), nullptr);
  ::App* app = h.world().FindObjectOfType<::App>();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->started());
  EXPECT_NE(h.world().Find("StartCover"), nullptr);
  h.Frames(30);
  EXPECT_EQ(h.world().Find("StartCover"), nullptr);

  std::vector<std::string> errors, progress;
  for (const std::string& line : testing_support::ReadLines(traceDir.path() / "trace.jsonl")) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || j.value("ev", "") != "log") continue;
    const std::string text = j.value("text", "");
    if (j.value("level", "") == "error") errors.push_back(text);
    if (text.rfind("Pro :", 0) == 0) progress.push_back(text);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(progress, (std::vector<std::string>{"Pro :0"}));
}

}  // namespace
