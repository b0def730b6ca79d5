/*
 * Plays levels to their end and follows the level-complete screen from its hidden start to the
 * return to the menu. CompleteLevel starts a run and lifts the ball over the top, which begins a
 * flight; the screen shows the finished level at once, and its next object appears when
 * levelComplActive turns true. GoMenu then goes through the ball controller, which puts the menu,
 * the camera and the level back for another run.
 */
#include <gtest/gtest.h>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using ball_test::json;
using Enums::EventName;

namespace {

// Completes the current level and waits for the end of the finishing flight.
void CompleteLevel(Game& g) {
  g.StartRun(true);
  // 50.5 lies just above the top of the level at 50, so a single frame is enough to set
  // levelCompleteFly. The flight has only begun when this helper returns; a test that needs its
  // end waits for levelComplActive.
  g.PlaceBall(0, 50.5f);
  g.Frames(1);
  ASSERT_TRUE(g.ballModel().levelCompleteFly);
}

engine::GameObject* ScreenObject(LevelCompleteController& c) {
  return c.view->gameObject();
}

TEST(LevelCompleteScreen, StartsHiddenWithItsControllerAndModelActive) {
  Game g;
  LevelCompleteController& c = g.levelComplete();
  EXPECT_EQ(&c, g.controllers().canvasController->levelCompleteController);
  ASSERT_NE(c.view, nullptr);
  ASSERT_NE(c.model, nullptr);
  EXPECT_FALSE(ScreenObject(c)->activeSelf());
  EXPECT_TRUE(c.gameObject()->activeInHierarchy());
  EXPECT_TRUE(c.model->gameObject()->activeInHierarchy());
  EXPECT_EQ(c.model->curNumLvl, 0);
  ASSERT_TRUE(c.view->levelNumber);
  ASSERT_TRUE(c.view->next);
}

TEST(LevelCompleteScreen, TheFirstCompletionShowsTheFinishedLevel) {
  Game g;
  // Set before the run so that the numbers can be told apart: the label shows 3, the level just
  // finished, while curNumLvl and the record already hold 4.
  g.record().level = 3;
  const std::size_t mark = g.fx.TraceMark();
  CompleteLevel(g);
  LevelCompleteController& c = g.levelComplete();
  EXPECT_EQ(c.view->levelNumber->text, "3");
  EXPECT_EQ(c.model->curNumLvl, 4);
  EXPECT_EQ(g.record().level, 4);
  EXPECT_TRUE(ScreenObject(c)->activeInHierarchy());
  // Reached twice: by the broadcast (its object is active at launch) and directly.
  int direct = 0;
  for (const auto& d : g.fx.TraceSince(mark, "deliver"))
    if (d["to"] == "LevelCompleteController" && d["name"] == "LevelComplete") ++direct;
  EXPECT_EQ(direct, 1);
}

TEST(LevelCompleteScreen, LaterCompletionsShowNAndLeaveNPlusOne) {
  Game g;
  CompleteLevel(g);  // level 1, the first after launch
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  // Closes the screen before another run starts. It also switches off the controller's object, so
  // unlike the first completion, the later ones begin with an inactive controller and must still
  // update the label and the record.
  g.levelComplete().GoMenu();
  for (int n = 2; n <= 3; ++n) {
    ASSERT_EQ(g.record().level, n);
    CompleteLevel(g);
    EXPECT_EQ(g.levelComplete().view->levelNumber->text, std::to_string(n));
    EXPECT_EQ(g.levelComplete().model->curNumLvl, n + 1);
    EXPECT_EQ(g.record().level, n + 1);
    ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
    g.levelComplete().GoMenu();
  }
}

TEST(LevelCompleteScreen, NextStaysHiddenUntilTheFlightEnds) {
  Game g;
  LevelCompleteView& v = g.levelCompleteView();
  v.next->SetActive(true);  // left visible from before
  CompleteLevel(g);
  EXPECT_FALSE(v.next->activeSelf());
  g.Frames(10);
  EXPECT_FALSE(v.next->activeSelf());
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  EXPECT_TRUE(v.next->activeInHierarchy());
}

TEST(LevelCompleteScreen, NextLeadsBackToTheMenuWithTheNextLevel) {
  Game g;
  CompleteLevel(g);
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  LevelCompleteController& c = g.levelComplete();
  const std::size_t mark = g.fx.TraceMark();
  c.GoMenu();

  // The ball controller's order: menu, streamer, camera, this screen, converter.
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& d : g.fx.TraceSince(mark, "deliver"))
    if (d["from"] == "BallController" || d["from"] == "LevelCompleteController")
      seen.emplace_back(d["to"].get<std::string>(), d["name"].get<std::string>());
  // GoMenu into the ball controller opens the chain, and the HUD's StartGame falls between this
  // screen's GoMenu and the converter. The comparison is strict: an extra, missing or reordered
  // delivery from either sender fails it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"BallController", "GoMenu"},          {"MenuController", "EndGame"},
      {"LevelController", "EndGame"},        {"CameraController", "EndGame"},
      {"LevelCompleteController", "GoMenu"}, {"GameUIController", "StartGame"},
      {"LevelConverter", "EndGame"}};
  EXPECT_EQ(seen, expected);

  EXPECT_FALSE(ScreenObject(c)->activeSelf());
  EXPECT_FALSE(c.gameObject()->activeSelf());
  EXPECT_FALSE(c.model->gameObject()->activeSelf());
  EXPECT_TRUE(g.view().canvasView->menuView->gameObject()->activeInHierarchy());
  EXPECT_TRUE(g.hud().gameObject()->activeInHierarchy());
  EXPECT_EQ(g.hud().levelText->text, "L E V E L  2");
  EXPECT_EQ(g.controllers().levelConverter->levelNumber, 2);
  EXPECT_FALSE(g.ballModel().levelCompleteFly);
  EXPECT_FALSE(g.ballModel().endGame);
  EXPECT_EQ(g.camera().transform().position(), (engine::Vec3{0, 0, -10}));
  EXPECT_EQ(g.ballObject().transform().position(), (engine::Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(g.trail().time(), 0.2f);
}

TEST(LevelCompleteScreen, InitializeRunsAgainWithTheSameResult) {
  Game g;
  LevelCompleteController& c = g.levelComplete();
  LevelCompleteModel* model = c.model;
  LevelCompleteView* view = c.view;
  // A second call must keep the same model and view objects, so pointers taken earlier by other
  // code stay valid.
  c.Initialize();
  EXPECT_EQ(c.model, model);
  EXPECT_EQ(c.view, view);
}

TEST(SkipScreen, FindsItsPanel) {
  Game g;
  SkipView& skip = *g.view().canvasView->skipView;
  ASSERT_TRUE(skip.skip);
  EXPECT_EQ(skip.skip->name(), "Skip");
}

}  // namespace
