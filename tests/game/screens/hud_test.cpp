/*
 * Starts the game in a fixture and checks what the HUD shows, and which ads are requested, as runs
 * start, end, complete a level or offer to continue. Events arrive by two roads: Send hands one to
 * the HUD's controller alone, while Notify, the menu's StartGame or the ball controller set off
 * the wider chain. Results are read from the views, the ad counters and the trace. Snapshot
 * gathers the HUD's state into one value, so two moments or two separate runs can be compared
 * whole.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/ball/BallController.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/persistence/Save.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/Menu.h"
#include "tests/game/support/GameFixture.h"

using Enums::EventName;
using game_testing::GameFixture;

namespace {

GameUIView& Hud(GameFixture& fx) {
  return *fx.view().canvasView->gameUIView;
}
GameUIController* HudController(GameFixture& fx) {
  return fx.controller().canvasController->gameUIController;
}
// Passes the event straight to the HUD's controller with a null sender and no broadcast, so a test
// sees the HUD's own reaction. Use Notify where the rest of the game has to hear the event too.
void Send(GameFixture& fx, EventName e) {
  Deliver(nullptr, HudController(fx), 2, e);
}
engine::Animator& InMenuAnimator(GameFixture& fx) {
  return *Hud(fx).InMenu()->GetComponent<engine::Animator>();
}

// What the HUD shows, for comparing one handling with two.
struct HudState {
  std::string levelText, bestScore, score;
  float fill = 0;
  bool viewActive = false, controllerActive = false, modelActive = false;
  std::string inMenuState;
  float inMenuTime = 0;
  bool operator==(const HudState&) const = default;
};

HudState Snapshot(GameFixture& fx) {
  GameUIView& v = Hud(fx);
  GameUIController* c = HudController(fx);
  engine::Animator& a = InMenuAnimator(fx);
  // Filled by position: the order has to follow the fields of HudState, and swapping two strings
  // or two flags would still compile. The texts are copied, so a snapshot keeps its values when
  // the HUD changes later.
  return {v.levelText->text,
          v.bestScore->text,
          v.score->text,
          v.progress->fillAmount(),
          v.gameObject()->activeSelf(),
          c->gameObject()->activeSelf(),
          c->model->gameObject()->activeSelf(),
          std::string(a.currentState()),
          a.normalizedTime()};
}

void PutBall(GameFixture& fx, float y) {
  fx.view().ballView->transform().SetPosition({0, y, 0});
}

}  // namespace

TEST(Hud, InitialLabelsComeFromTheSaveRecord) {
  GameFixture fx;
  // The record goes into the preferences before Start because the labels are filled during
  // startup; no frame runs before they are checked.
  fx.engine().prefs().SetString("Save", R"({"level":25,"bestScore":3})");
  ASSERT_TRUE(fx.Start());
  GameUIView& v = Hud(fx);
  EXPECT_EQ(v.levelText->text, "L E V E L  25");
  EXPECT_EQ(v.bestScore->text, "BEST  3");
  EXPECT_EQ(v.score->text, "0");
  EXPECT_EQ(v.progress->fillAmount(), 0.0f);
  // The parts the HUD works with, found by their paths.
  EXPECT_EQ(v.level->name(), "Level");
  EXPECT_EQ(v.infinity->name(), "TextInfinityMode");
  EXPECT_EQ(v.InMenu()->name(), "InMenu");
  EXPECT_EQ(v.InfinityGroup()->name(), "Infinity");
  EXPECT_EQ(v.tryContinue->name(), "TryContinue");
  ASSERT_TRUE(v.timerContinue);
  EXPECT_EQ(v.timerContinue->gameObject()->name(), "Timer");
  EXPECT_FALSE(v.timerContinue->gameObject()->activeSelf()) << "the countdown hides itself";
  EXPECT_TRUE(v.timerCircle);
  EXPECT_TRUE(v.tapInContinueAnim);
}

TEST(Hud, ProgressBarFollowsTheClimbAtATenthPerSecond) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  fx.controller().canvasController->menuController->StartGame();
  engine::UIImage& bar = *Hud(fx).progress;
  ASSERT_EQ(bar.fillAmount(), 0.0f);
  const double dt = fx.engine().config().fixedDeltaTime;
  // Rounded, since 5.0 / dt may land just under a whole number and a plain cast would lose a
  // frame. At a step of 1/60 s this gives 300 frames, in which the bar grows by 5 * 0.1 = 0.5, the
  // share that belongs to height 25 out of 50.
  const int fiveSeconds = static_cast<int>(std::lround(5.0 / dt));

  PutBall(fx, 25);
  // One frame short of five seconds the bar must still be below 0.5, by about one step of 0.1 *
  // dt; the extra 1e-4 absorbs the rounding from adding up hundreds of small steps.
  fx.Frames(fiveSeconds - 1);
  EXPECT_LT(bar.fillAmount(), 0.5f);
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.1 * dt + 1e-4);
  // Two more frames carry the bar to 0.5 with one to spare against rounding. The upper bound lets
  // it overshoot by a single step.
  fx.Frames(2);
  const float top = bar.fillAmount();
  EXPECT_GE(top, 0.5f - 1e-4);
  EXPECT_LE(top, 0.5f + 0.1 * dt + 1e-4);
  fx.Frames(60);
  EXPECT_EQ(bar.fillAmount(), top) << "the bar stops at the ball's height";

  // A ball that falls back leaves the bar where it is.
  PutBall(fx, 5);
  fx.Frames(60);
  EXPECT_EQ(bar.fillAmount(), top);

  // A new run in Level mode empties it.
  Send(fx, EventName::StartGame);
  EXPECT_EQ(bar.fillAmount(), 0.0f);
}

TEST(Hud, ProgressBarIsFullAtTheTopOfTheLevelAndNoFurther) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.controller().canvasController->menuController->StartGame();
  engine::UIImage& bar = *Hud(fx).progress;
  // Starting near the end saves almost ten seconds of frames. With steps of 1/60 s the 30 frames
  // could add 0.05 and bring 0.99 to 1.04, so exactly 1.0 shows the limit at work.
  bar.SetFillAmount(0.99f);
  PutBall(fx, 50);  // the top, not yet above it
  fx.Frames(30);
  EXPECT_EQ(bar.fillAmount(), 1.0f) << "clamped by the image";
}

TEST(Hud, StartGameTwiceLeavesTheSameStateAsOnce) {
  for (bool levelMode : {true, false}) {
    SCOPED_TRACE(levelMode ? "Level mode" : "Infinity mode");
    // One engine at a time: the same start, then one or two deliveries.
    auto run = [levelMode](int deliveries) {
      GameFixture fx;
      fx.engine().prefs().SetString("Save", R"({"level":4,"bestScore":8})");
      // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a lambda
      // returning HudState cannot do.
      EXPECT_TRUE(fx.Start());
      fx.Frames(1);
      fx.model().LevelMode = levelMode;
      Hud(fx).progress->SetFillAmount(0.3f);
      Send(fx, EventName::LevelComplete);  // hides the HUD's objects
      // The record moves from 4 to 5 after the labels were first written, so the text reveals
      // whether StartGame reads the level again: Level mode shows 5, Infinity mode keeps 4. The
      // 0.3 fill does the same for the bar, emptied in one mode and kept in the other.
      fx.model().saveModel->saveObject.level = 5;
      for (int i = 0; i < deliveries; ++i) Send(fx, EventName::StartGame);
      return Snapshot(fx);
    };
    const HudState s = run(1);
    EXPECT_EQ(run(2), s);
    EXPECT_TRUE(s.viewActive && s.controllerActive && s.modelActive);
    if (levelMode) {
      EXPECT_EQ(s.levelText, "L E V E L  5") << "the saved level at the moment of the event";
      EXPECT_EQ(s.fill, 0.0f);
    } else {
      EXPECT_EQ(s.levelText, "L E V E L  4");
      EXPECT_EQ(s.fill, 0.3f);
      EXPECT_EQ(s.inMenuState, "InfinityStartGame");
      EXPECT_EQ(s.inMenuTime, 0.0f);
    }
  }
}

TEST(Hud, TheMenusStartReachesTheHudByBroadcastAndDirectly) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  const std::size_t mark = fx.TraceMark();
  fx.controller().canvasController->menuController->StartGame();
  int direct = 0;
  for (const auto& d : fx.TraceSince(mark, "deliver"))
    if (d.value("to", "") == "GameUIController" && d.value("name", "") == "StartGame") {
      ++direct;
      EXPECT_EQ(d.value("from", ""), "MenuController");
    }
  EXPECT_EQ(direct, 1);
  EXPECT_TRUE(Hud(fx).gameObject()->activeInHierarchy());
}

TEST(Hud, EndGameShowsTheInfinityLabelsOnlyInInfinityMode) {
  for (bool levelMode : {true, false}) {
    SCOPED_TRACE(levelMode ? "Level mode" : "Infinity mode");
    GameFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.Frames(1);
    fx.model().LevelMode = levelMode;
    GameUIView& v = Hud(fx);
    // Values chosen so that the handler's work shows: Infinity mode has to turn 17 into 0 and
    // switch both hidden objects on, while Level mode must leave all of this as set here.
    v.score->text = "17";
    v.bestScore->gameObject()->SetActive(false);
    v.infinity->SetActive(false);
    const HudState before = Snapshot(fx);
    const int banners = fx.ads().banners;
    Send(fx, EventName::EndGame);
    EXPECT_EQ(fx.ads().banners, banners + 1) << "the banner is asked for in both modes";
    if (levelMode) {
      EXPECT_EQ(Snapshot(fx), before);
      EXPECT_FALSE(v.bestScore->gameObject()->activeSelf());
      EXPECT_FALSE(v.infinity->activeSelf());
    } else {
      EXPECT_EQ(v.score->text, "0");
      EXPECT_TRUE(v.bestScore->gameObject()->activeSelf());
      EXPECT_TRUE(v.infinity->activeSelf());
      EXPECT_EQ(InMenuAnimator(fx).currentState(), "InfinityAnim");
      EXPECT_EQ(InMenuAnimator(fx).normalizedTime(), 0.0f);
    }
  }
}

TEST(Hud, TheOfferShowsItsCountdownAndAsksForABanner) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  ASSERT_TRUE(fx.RunUntilAnalyticsReady());
  GameUIView& v = Hud(fx);
  EXPECT_FALSE(v.tryContinue->activeInHierarchy()) << "the offer panel is closed until an offer";
  const std::size_t mark = fx.TraceMark();
  fx.app()->Notify(EventName::TryContinue, nullptr, {});
  EXPECT_TRUE(v.tryContinue->activeInHierarchy());
  // Opening the panel leaves the timer's object off. The panel's animation switches it on a little
  // later, which is why the circle is checked only after two more frames.
  EXPECT_FALSE(v.tryContinue->FindChild("Timer")->activeSelf());
  EXPECT_EQ(v.tryContAnim->currentState(), "TryContinue");
  EXPECT_EQ(v.tryContAnim->normalizedTime(), 0.0f);
  EXPECT_EQ(fx.ads().banners, 1);
  EXPECT_EQ(fx.ads().interstitials, 0);
  int logged = 0;
  for (const auto& a : fx.TraceSince(mark, "analytics"))
    if (a.value("name", "") == "try_continue") {
      ++logged;
      EXPECT_FALSE(a.contains("params"));
    }
  EXPECT_EQ(logged, 1);

  // The panel's animation shows the countdown.
  fx.Frames(2);
  EXPECT_TRUE(v.tryContinue->FindChild("Timer")->activeSelf());
  // Two frames of 1/60 s are about 0.03 s of a 3 s countdown, so the circle has lost roughly 0.01:
  // it is running, but still well above 0.9.
  EXPECT_LT(v.timerCircle->fillAmount(), 1.0f);
  EXPECT_GT(v.timerCircle->fillAmount(), 0.9f);
}

TEST(Hud, AtGameOverTheBannerIsAskedForTwice) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  GameUIView& v = Hud(fx);
  fx.app()->Notify(EventName::TryContinue, nullptr, {});
  Send(fx, EventName::EndGame);
  EXPECT_EQ(fx.ads().banners, 2);
  EXPECT_EQ(fx.ads().interstitials, 0);
  EXPECT_TRUE(v.tryContinue->activeInHierarchy()) << "the HUD leaves the panel to game over";
}

TEST(Hud, ADeathEndsWithTheCountdownAndTwoBannerRequests) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  fx.controller().canvasController->menuController->StartGame();
  fx.Frames(1);
  GameUIView& v = Hud(fx);
  // The death enters at the ball controller and the rest must follow by itself: the offer within
  // 120 frames, the end of the countdown within another 240, then EndGame at the HUD within 60.
  // The limits keep a broken chain from running forever.
  Deliver(nullptr, fx.controller().ballController, 2, EventName::EndGame);
  ASSERT_TRUE(fx.RunUntil([&] { return v.tryContinue->activeInHierarchy(); }, 120));
  EXPECT_EQ(fx.ads().banners, 1);
  // The 3 s countdown calls the timer's StartOver, which starts game over.
  ASSERT_TRUE(fx.RunUntil([&] { return !v.tryContinue->activeInHierarchy(); }, 240));
  EXPECT_GT(fx.engine().time().time, 3.9);
  GameUIController* hud = HudController(fx);
  // Searches the whole trace, not just new entries, because EndGame may have reached the HUD in
  // the same frame that closed the panel.
  ASSERT_TRUE(fx.RunUntil(
      [&] {
        for (const auto& d : fx.Trace("deliver"))
          if (d.value("to", "") == "GameUIController" && d.value("name", "") == "EndGame")
            return true;
        return false;
      },
      60));
  EXPECT_EQ(fx.ads().banners, 2);
  EXPECT_TRUE(hud->gameObject()->activeInHierarchy());
}

TEST(Hud, TheOffersControlAsksForAnInterstitialOnly) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  fx.app()->Notify(EventName::TryContinue, nullptr, {});
  // Taken once the offer is open and has asked for its banner, so the checks below isolate what
  // the button adds.
  const HudState before = Snapshot(fx);
  auto* button = fx.Get<engine::Button>("App/Views/Canvas/GameUI/TryContinue/TryContinueButton");
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(fx.ads().interstitials, 1);
  EXPECT_EQ(fx.ads().banners, 1);
  EXPECT_EQ(Snapshot(fx), before);
}

TEST(Hud, LevelCompleteHidesTheHudUntilTheNextStart) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  engine::GameObject* tapIn = Hud(fx).tapInContinueAnim->gameObject();
  ASSERT_TRUE(tapIn->activeInHierarchy());
  const int banners = fx.ads().banners;
  Send(fx, EventName::LevelComplete);
  EXPECT_FALSE(tapIn->activeSelf());
  HudState s = Snapshot(fx);
  EXPECT_FALSE(s.viewActive || s.controllerActive || s.modelActive);
  EXPECT_EQ(fx.ads().banners, banners);
  // A second completion finds the hint already hidden.
  Send(fx, EventName::LevelComplete);
  EXPECT_FALSE(tapIn->activeSelf());

  // The controller's object is inactive by now, yet the delivery still reaches it. StartGame
  // depends on that to switch the view, the controller and the model on again.
  Send(fx, EventName::StartGame);
  s = Snapshot(fx);
  EXPECT_TRUE(s.viewActive && s.controllerActive && s.modelActive);
  EXPECT_FALSE(tapIn->activeSelf()) << "the hint is not the HUD's to show again";
}

TEST(Hud, ModeEventsSwitchTheLevelAndInfinityGroups) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  GameUIView& v = Hud(fx);
  engine::GameObject* group = v.InfinityGroup();
  engine::GameObject* inMenu = v.InMenu();
  EXPECT_TRUE(v.level->activeSelf());
  EXPECT_FALSE(group->activeSelf()) << "the game starts in Level mode";

  Send(fx, EventName::SetInfinityMode);
  EXPECT_TRUE(group->activeSelf());
  EXPECT_TRUE(inMenu->activeSelf());
  EXPECT_FALSE(v.level->activeSelf());

  Send(fx, EventName::SetLevelMode);
  EXPECT_FALSE(group->activeSelf());
  EXPECT_FALSE(inMenu->activeSelf());
  EXPECT_TRUE(v.level->activeSelf());

  Send(fx, EventName::SetInfinityMode);
  EXPECT_TRUE(inMenu->activeInHierarchy());
  EXPECT_EQ(fx.ads().banners, 0);
}

TEST(Hud, GoMenuAndTapsChangeNothing) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  const HudState before = Snapshot(fx);
  // No frame runs between the two snapshots, so the InMenu animation stands still and a difference
  // could only come from one of these events.
  for (EventName e :
       {EventName::GoMenu, EventName::TapLeft, EventName::TapRight, EventName::NewBestScore})
    Send(fx, e);
  EXPECT_EQ(Snapshot(fx), before);
  EXPECT_EQ(fx.ads().banners, 0);
}
