#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Backends.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/GameComponents.h"
#include "game/ball/BallModel.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The game's own scene, from the built content (with its generated sounds), in a
// headless engine with every system and game component.
struct MainScene {
  explicit MainScene(int width = 540, int height = 960)
      : h(Config(traceDir.path() / "trace.jsonl", width, height)) {
    RegisterGameComponents(h.engine->registry());
    engine::AddEngineSystems(*h.engine);
  }

  static engine::EngineConfig Config(const fs::path& trace, int width, int height) {
    engine::EngineConfig config;
    config.width = width;
    config.height = height;
    config.contentRoot = TAPCLIMB_CONTENT;
    config.traceFile = trace.string();
    return config;
  }

  std::vector<nlohmann::json> Trace(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const std::string& line : testing_support::ReadLines(traceDir.path() / "trace.jsonl")) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("ev", "") == kind) out.push_back(std::move(j));
    }
    return out;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& j : Trace("log"))
      if (j.value("level", "") == "error") out.push_back(j.value("text", ""));
    return out;
  }
  // Frame numbers of the broadcasts of one name.
  std::vector<std::uint64_t> Broadcasts(const std::string& name) const {
    std::vector<std::uint64_t> out;
    for (const auto& b : Trace("broadcast"))
      if (b.value("name", "") == name) out.push_back(b.value("frame", std::uint64_t{0}));
    return out;
  }

  ::App* app() { return h.engine->world().FindObjectOfType<::App>(); }
  engine::GameObject* Find(const std::string& path) {
    for (const auto& scene : h.engine->world().scenes())
      if (engine::GameObject* obj = scene->FindPath(path)) return obj;
    return nullptr;
  }
  bool Shown(const std::string& path) {
    engine::GameObject* obj = Find(path);
    return obj && obj->activeInHierarchy();
  }

  testing_support::TempDir traceDir;
  testing_support::HeadlessEngine h;
};

constexpr const char* kMenu = "App/Views/Canvas/Menu";
constexpr const char* kHud = "App/Views/Canvas/GameUI";

TEST(MainSceneContent, StartsCleanIntoTheMenuAndPlayStartsARun) {
  MainScene s;
  std::string error;
  ASSERT_TRUE(s.h.engine->scenes().LoadScene("MainScene", error)) << error;
  s.h.Frames(2);
  ASSERT_TRUE(s.app());
  EXPECT_TRUE(s.app()->started());
  for (const auto& e : s.Errors()) ADD_FAILURE() << "start-up logged an error: " << e;
  EXPECT_TRUE(s.Shown(kMenu));
  EXPECT_FALSE(s.Shown("App/Views/Canvas/LevelComplete"));
  EXPECT_FALSE(s.Shown(std::string(kHud) + "/TryContinue/Timer"));

  // The real click path: a press on the play control's middle (540x960 view).
  engine::GameObject* play = s.Find(std::string(kMenu) + "/PlayButton");
  ASSERT_TRUE(play);
  s.h.engine->QueuePress({270.f, 0.62f * 960.f});
  s.h.Frames(1);
  EXPECT_EQ(s.Broadcasts("StartGame").size(), 1u);
  EXPECT_FALSE(s.Shown(kMenu));
  EXPECT_TRUE(s.Shown(kHud));
  EXPECT_TRUE(s.Shown(std::string(kHud) + "/Level/LevelIndicator/TextLevel"));
  EXPECT_TRUE(s.Errors().empty());
}

TEST(MainSceneContent, ARunWithoutTapsFallsAndOffersToContinueASecondLater) {
  MainScene s;
  std::string error;
  ASSERT_TRUE(s.h.engine->scenes().LoadScene("MainScene", error)) << error;
  s.h.Frames(2);
  ASSERT_TRUE(s.app() && s.app()->started());
  // The press on the play control is the run's only tap: it sets the ball falling.
  s.h.engine->QueuePress({270.f, 0.62f * 960.f});
  s.h.Frames(1);
  ASSERT_EQ(s.Broadcasts("StartGame").size(), 1u);

  ApplicationModel& m = *s.app()->appModel;
  int frames = 0;
  while (!m.ballModel->endGame && frames < 600) {
    s.h.Frames(1);
    ++frames;
  }
  ASSERT_TRUE(m.ballModel->endGame) << "the ball never fell";
  const std::uint64_t death = s.h.engine->time().frameCount;
  s.h.Frames(70);
  const auto offers = s.Broadcasts("TryContinue");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_NEAR(static_cast<double>(offers[0] - death), 60.0, 2.0);
  EXPECT_TRUE(s.Shown(std::string(kHud) + "/TryContinue/Timer"));
  EXPECT_TRUE(s.Shown(std::string(kHud) + "/TryContinue/TryContinueButton"));
  for (const auto& e : s.Errors()) ADD_FAILURE() << "the run logged an error: " << e;
}

// The mode button's caption names the mode a tap switches to, as its image does.
TEST(MainSceneContent, TheModeButtonsCaptionSaysWhereATapLeads) {
  MainScene s;
  std::string error;
  ASSERT_TRUE(s.h.engine->scenes().LoadScene("MainScene", error)) << error;
  s.h.Frames(2);
  auto* caption = s.Find(std::string(kMenu) + "/ModeButton/Caption");
  ASSERT_TRUE(caption);
  auto* text = caption->GetComponent<engine::UIText>();
  ASSERT_TRUE(text);
  MenuController* menu = s.app()->appController->canvasController->menuController;
  for (const char* expected :
       {"\u2192 INFINITY", "\u2192 LEVELS", "\u2192 INFINITY", "\u2192 LEVELS"}) {
    EXPECT_EQ(text->text, expected);
    menu->ChangeMode();
    s.h.Frames(1);
  }
}

// Where a screen cuts in (the menu after a run, the level-complete screen) it
// fades in from the backdrop over a fifth of a second; the fade changes when
// nothing is shown and takes no press.
TEST(MainSceneContent, ScreensFadeInWhereTheyCutInAndTheFadeTakesNoPresses) {
  MainScene s;
  std::string error;
  ASSERT_TRUE(s.h.engine->scenes().LoadScene("MainScene", error)) << error;
  s.h.Frames(20);
  s.h.engine->QueuePress({270.f, 0.62f * 960.f});  // PLAY: the menu goes
  s.h.Frames(10);
  CanvasController* screens = s.app()->appController->canvasController;
  struct Cut {
    const char* screen;
    std::function<void()> show;
  } cuts[] = {
      {kMenu, [&] { Deliver(nullptr, screens->menuController, 2, Enums::EventName::EndGame); }},
      {"App/Views/Canvas/LevelComplete",
       [&] {
         Deliver(nullptr, screens->levelCompleteController, 2, Enums::EventName::LevelComplete);
       }},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.screen);
    auto* fade = s.Find(std::string(cut.screen) + "/Fade");
    ASSERT_TRUE(fade);
    EXPECT_FALSE(fade->GetComponent<engine::Button>()) << "it takes no presses";
    auto* cover = fade->GetComponent<engine::UIImage>();
    ASSERT_TRUE(cover);
    cut.show();
    EXPECT_TRUE(s.Shown(cut.screen)) << "shown at once, as before";
    s.h.Frames(1);
    EXPECT_GT(cover->color().a, 0.8f);
    s.h.Frames(12);  // 0.2 s from the cut
    EXPECT_EQ(cover->color().a, 0.0f);
  }
  // A press in the first frame of the menu's fade starts the run.
  Deliver(nullptr, screens->levelCompleteController, 2, Enums::EventName::GoMenu);
  Deliver(nullptr, screens->menuController, 2, Enums::EventName::EndGame);
  const std::size_t starts = s.Broadcasts("StartGame").size();
  s.h.engine->QueuePress({270.f, 0.62f * 960.f});
  s.h.Frames(1);
  EXPECT_EQ(s.Broadcasts("StartGame").size(), starts + 1);
}

// Input scripts tap the middles of the view's halves, and the ads banner takes the
// bottom strip: no control may sit on either, on any screen, at either size.
TEST(MainSceneContent, ControlsKeepClearOfTheTapPointsAndTheBannerStrip) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{540, 960}, Size{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    MainScene s(size.w, size.h);
    std::string error;
    ASSERT_TRUE(s.h.engine->scenes().LoadScene("MainScene", error)) << error;
    s.h.Frames(1);
    const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
    const engine::Vec2 taps[] = {{0.25f * w, 0.5f * h}, {0.75f * w, 0.5f * h}};
    // The banner's strip: a tenth of the view's height at the bottom.
    const float banner = 0.1f * h;
    std::vector<std::string> controls;
    for (const auto& scene : s.h.engine->world().scenes())
      for (const auto& obj : scene->objects()) {
        if (!obj->GetComponent<engine::Button>()) continue;
        controls.push_back(obj->name());
        auto* rt = obj->GetComponent<engine::RectTransform>();
        ASSERT_TRUE(rt) << obj->name();
        const engine::Rect r = rt->screenRect();
        for (const engine::Vec2 tap : taps)
          EXPECT_FALSE(r.Contains(tap)) << obj->name() << " covers the tap point " << tap.x;
        EXPECT_GE(r.y, banner) << obj->name() << " reaches into the banner strip";
      }
    EXPECT_EQ(controls.size(), 6u) << "PlayButton, ModeButton, Volume, RateButton, "
                                      "TryContinueButton, Next";
  }
}

}  // namespace
