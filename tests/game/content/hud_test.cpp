// The main scene's HUD as the player sees it through a run: the tap prompt and
// the best-score marker's label, read from the real content.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Backends.h"
#include "engine/Engine.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UIText.h"
#include "game/GameComponents.h"
#include "tests/support/TestSupport.h"

namespace {

struct HudRun {
  static engine::EngineConfig Config() {
    engine::EngineConfig config;
    config.contentRoot = TAPCLIMB_CONTENT;
    return config;
  }
  HudRun() : h(Config()) {
    RegisterGameComponents(h.engine->registry());
    engine::AddEngineSystems(*h.engine);
    std::string error;
    EXPECT_TRUE(h.engine->scenes().LoadScene("MainScene", error)) << error;
    h.Frames(2);
  }
  void PressPlay() {
    h.engine->QueuePress({270.f, 0.62f * 960.f});  // the play control's middle
    h.Frames(1);
  }
  // Visible UI texts that read text.
  int Showing(const std::string& text) {
    int n = 0;
    for (engine::UIText* t : h.engine->world().FindObjectsOfType<engine::UIText>())
      if (t->text == text) ++n;
    return n;
  }
  testing_support::HeadlessEngine h;
};

TEST(MainSceneHud, TheTapPromptShowsInTheMenuAndGoesWithTheFirstTap) {
  HudRun r;
  EXPECT_EQ(r.Showing("TAP PLAY TO START"), 1);
  // The press on the play control is the run's first tap.
  r.PressPlay();
  r.h.Frames(30);
  EXPECT_EQ(r.Showing("TAP PLAY TO START"), 0);
}

TEST(MainSceneHud, TheBestScoreLabelIsReadableDuringARun) {
  HudRun r;
  r.PressPlay();
  r.h.Frames(5);
  engine::GameObject* label = nullptr;
  for (const auto& scene : r.h.engine->world().scenes())
    if (!label) label = scene->FindPath("App/Views/CheckPoint/BestScore/Text");
  ASSERT_TRUE(label);
  auto* text = label->GetComponent<engine::TextMesh>();
  ASSERT_TRUE(text);
  // A run shrinks the label's object to a tenth; its line must still be about
  // as tall as the checkpoint's own label (0.35 world units, some 34 px at 960).
  const float height = text->fontSize * std::fabs(label->transform().lossyScale().y);
  EXPECT_GE(height, 0.3f);
  EXPECT_LE(height, 0.6f);
}

}  // namespace
