/*
 * Starts the whole game through GameFixture and checks how the canvas composites of the model,
 * view and controller trees connect to their menu, game, level-complete and skip screens. Each
 * test builds its own fixture and requires Start to succeed before it follows pointers from one
 * component to the next. The last test removes one component from the scene before the start, to
 * see the gap reported while the game keeps running.
 */
#include "game/screens/Canvas.h"

#include <gtest/gtest.h>

#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"
#include "tests/game/support/GameFixture.h"

using game_testing::GameFixture;

TEST(Canvas, FixtureStartsAndRunsWithoutErrors) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(30);
  EXPECT_TRUE(fx.Errors().empty()) << testing::PrintToString(fx.Errors());
}

namespace {

// Checks that the pointer a composite holds lies under that composite's object and that the world
// has just one component of type T. The fatal null check leaves only this helper, before the
// pointer is used, so the calling test goes on to its next element.
template <class T>
void ExpectOnlyOneBelow(GameFixture& fx, T* found, engine::Component& composite) {
  ASSERT_TRUE(found) << T::kTypeName;
  EXPECT_TRUE(found->gameObject()->IsDescendantOf(composite.gameObject())) << T::kTypeName;
  int count = 0;  // inactive objects included
  // The cast also matches classes derived from T, so an instance of a subclass would raise the
  // count too.
  for (engine::Component* comp : fx.world().components()) count += dynamic_cast<T*>(comp) ? 1 : 0;
  EXPECT_EQ(count, 1) << T::kTypeName;
}

}  // namespace

TEST(Canvas, EachCompositeHoldsTheFourScreenElementsBelowIt) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  CanvasModel& m = *fx.model().canvasModel;
  CanvasView& v = *fx.view().canvasView;
  CanvasController& c = *fx.controller().canvasController;
  ExpectOnlyOneBelow(fx, m.menuModel, m);
  ExpectOnlyOneBelow(fx, m.gameUIModel, m);
  ExpectOnlyOneBelow(fx, m.levelCompleteModel, m);
  ExpectOnlyOneBelow(fx, m.skipModel, m);
  ExpectOnlyOneBelow(fx, v.menuView, v);
  ExpectOnlyOneBelow(fx, v.gameUIView, v);
  ExpectOnlyOneBelow(fx, v.levelCompleteView, v);
  ExpectOnlyOneBelow(fx, v.skipView, v);
  ExpectOnlyOneBelow(fx, c.menuController, c);
  ExpectOnlyOneBelow(fx, c.gameUIController, c);
  ExpectOnlyOneBelow(fx, c.levelCompleteController, c);
  ExpectOnlyOneBelow(fx, c.skipController, c);
  // One level-complete controller, reached through both composites.
  EXPECT_EQ(c.levelCompleteController, fx.controller().levelCompleteController);
  // The screens' controllers took their models and views from these composites.
  EXPECT_EQ(c.menuController->model, m.menuModel);
  EXPECT_EQ(c.menuController->view, v.menuView);
  EXPECT_EQ(c.gameUIController->model, m.gameUIModel);
  EXPECT_EQ(c.gameUIController->view, v.gameUIView);
}

TEST(Canvas, ScreensHideTheirOwnPartsOnceFound) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  CanvasView& v = *fx.view().canvasView;
  // Found while active, then hidden by their own initialisation.
  EXPECT_FALSE(v.levelCompleteView->gameObject()->activeSelf());
  EXPECT_FALSE(v.gameUIView->timerContinue->gameObject()->activeSelf());
  ASSERT_TRUE(v.skipView->skip);
  EXPECT_EQ(v.skipView->skip->name(), "Skip");
  EXPECT_TRUE(v.menuView->gameObject()->activeInHierarchy());
  EXPECT_TRUE(v.gameUIView->gameObject()->activeInHierarchy());
}

TEST(Canvas, AMissingScreenElementIsReportedByName) {
  struct Case {
    const char* node;
    const char* type;
  };
  const Case cases[] = {
      {"App/Models/Canvas/Menu", "MenuModel"},
      {"App/Views/Canvas/SkipScreen", "SkipView"},
      {"App/Controllers/Canvas/GameUI", "GameUIController"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    game_testing::GameFixtureOptions options;
    options.expectCleanStart = false;
    // ASSERT_TRUE works here because the lambda returns void; on failure it leaves only the
    // lambda, and the scene stays unedited.
    options.editScene = [c](nlohmann::ordered_json& scene) {
      nlohmann::ordered_json* node = game_testing::SceneNode(scene, c.node);
      ASSERT_TRUE(node);
      auto& comps = (*node)["components"];
      for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->value("type", "") == c.type) {
          // Erasing invalidates the iterator, so the loop has to stop here and not advance it.
          comps.erase(it);
          break;
        }
    };
    GameFixture fx(options);
    ASSERT_TRUE(fx.Start());
    // One message containing the type's name is enough; further errors caused by the same gap are
    // accepted.
    bool named = false;
    for (const auto& e : fx.Errors()) named = named || e.find(c.type) != std::string::npos;
    EXPECT_TRUE(named) << testing::PrintToString(fx.Errors());
    fx.Frames(10);  // and nothing breaks afterwards
  }
}
