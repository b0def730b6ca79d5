/*
 * Runs the root and its composites in the fixture's scene and checks start-up wiring, the placing
 * and climbing of the sphere, mode switches and the reports about an incomplete scene. Each test
 * builds its own GameFixture, and those that expect a working game require Start to succeed before
 * they use a composite. Stimuli are notifications, direct deliveries or moved transforms; results
 * are read from the views, the model, the fake ads and the error log.
 */
#include <gtest/gtest.h>

#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/screens/Canvas.h"
#include "tests/game/support/GameFixture.h"

namespace {

using Enums::EventName;
using game_testing::GameFixture;

float Y(engine::GameObject* o) {
  return o->transform().position().y;
}
float X(engine::GameObject* o) {
  return o->transform().position().x;
}

TEST(Composites, StartUpFindsEveryChildAndRegistersTheRoot) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  EXPECT_EQ(App::Instance, fx.app());
  EXPECT_TRUE(fx.model().complete());
  EXPECT_TRUE(fx.view().complete());
  EXPECT_TRUE(fx.controller().complete());
  EXPECT_TRUE(fx.model().LevelMode);
  EXPECT_EQ(fx.model().score, 0);
  EXPECT_TRUE(fx.model().volume);
  EXPECT_EQ(fx.engine().time().targetFrameRate, 1000);
  ASSERT_NE(fx.controller().canvasController, nullptr);
  EXPECT_EQ(fx.controller().levelCompleteController,
            fx.controller().canvasController->levelCompleteController)
      << "one level-complete controller, initialised twice";
  // The view's half extents at the camera's reset position.
  EXPECT_NEAR(fx.app()->screen.y, 5.0f, 1e-4);
  // A half height of 5 in a 9:16 view gives a half width of 5 * 9 / 16 = 2.8125.
  EXPECT_NEAR(fx.app()->screen.x, 5.0f * 9 / 16, 1e-3);

  // A later root leaves the registration to the first.
  fx.world().CreateObject("SecondRoot")->AddComponent<App>();
  EXPECT_EQ(App::Instance, fx.app());
}

TEST(Composites, TheSphereIsPlacedAtAWholeHeightOnEitherSide) {
  // Fixed seeds make the random draws repeatable, while the checks pin only their range, so a
  // change in the drawing order does not break them.
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    game_testing::GameFixtureOptions options;
    options.configure = [seed](engine::EngineConfig& c) { c.seed = seed; };
    GameFixture fx(options);
    ASSERT_TRUE(fx.Start());
    engine::GameObject* sphere = fx.view().electricity.get();
    const float y0 = Y(sphere);
    EXPECT_TRUE(X(sphere) == 4 || X(sphere) == -4) << X(sphere);
    EXPECT_GE(y0, 5);
    EXPECT_LE(y0, 29);
    EXPECT_EQ(y0, std::floor(y0));
    // Delivered to the composite alone and without a sender. It places the sphere anew, this time
    // no higher than 19 where start-up allows up to 29.
    Deliver(nullptr, &fx.controller(), 2, EventName::EndGame);
    const float y1 = Y(sphere);
    EXPECT_TRUE(X(sphere) == 4 || X(sphere) == -4);
    EXPECT_GE(y1, 5);
    EXPECT_LE(y1, 19);
    EXPECT_EQ(y1, std::floor(y1));
  }
}

TEST(Composites, TheSphereClimbsAheadOfTheBallButNotAtExactlyThirtyBelow) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  engine::GameObject* sphere = fx.view().electricity.get();
  engine::GameObject* ball = fx.view().ballView->gameObject();
  // The composite's step runs before the menu's swing moves the ball, so the
  // ball is where the test puts it when the sphere looks at it.
  sphere->transform().SetPosition({4, 10, 0});
  ball->transform().SetPosition({0, 40, 0});
  fx.Frames(1);
  // The bound is 40 - 30 = 10, equal to the sphere's height, so the comparison has to be strict.
  EXPECT_EQ(Y(sphere), 10) << "exactly 30 units below the ball is not below the bound";

  sphere->transform().SetPosition({4, 0, 0});
  ball->transform().SetPosition({0, 100, 0});
  // With the ball at 100 the sphere climbs until it reaches 70. Two steps of 30 to 39 bring it to
  // between 60 and 78, and a third is taken only from below 70, so four frames show both climbing
  // and resting.
  std::vector<float> heights;
  for (int i = 0; i < 4; ++i) {
    // Put back before each frame, because the menu's swing moves the ball after the composite has
    // looked at it.
    ball->transform().SetPosition({0, 100, 0});
    fx.Frames(1);
    heights.push_back(Y(sphere));
  }
  // Matches the height the sphere was given above, so the first step is measured too.
  float prev = 0;
  for (float h : heights) {
    if (prev < 100 - 30) {
      EXPECT_GE(h - prev, 30) << "one step of 30 to 39 per frame";
      EXPECT_LE(h - prev, 39);
    } else {
      EXPECT_EQ(h, prev) << "at most 30 below the ball: stays";
    }
    prev = h;
  }
  EXPECT_GE(heights.back(), 70);
}

TEST(Composites, ModeEventsSwitchTheEffectsAndInfinityAsksForAnInterstitial) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(2);  // the fake ads provider is ready after the first frame
  App* app = fx.app();
  // The two effects exclude each other: Infinity mode hides LevelEnd and shows the sphere, and
  // Level mode swaps them back.
  app->Notify(EventName::SetInfinityMode, app, {});
  EXPECT_FALSE(fx.view().LevelEnd->activeSelf());
  EXPECT_TRUE(fx.view().electricity->activeSelf());
  EXPECT_EQ(fx.ads().interstitials, 1);
  app->Notify(EventName::SetLevelMode, app, {});
  EXPECT_TRUE(fx.view().LevelEnd->activeSelf());
  EXPECT_FALSE(fx.view().electricity->activeSelf());
  EXPECT_EQ(fx.ads().interstitials, 1) << "a switch to Level mode asks for nothing";
}

TEST(Composites, AMissingCameraOrCompositeIsReportedByName) {
  struct Case {
    const char* what;
    std::function<void(nlohmann::ordered_json&)> edit;
    const char* message;
  } cases[] = {
      {"camera",
       [](nlohmann::ordered_json& s) {
         (*game_testing::SceneNode(s, "App/Views/MainCamera"))["tag"] = "Untagged";
       },
       "no active object tagged \"MainCamera\""},
      {"controllers",
       [](nlohmann::ordered_json& s) {
         (*game_testing::SceneNode(s, "App/Controllers"))["active"] = false;
       },
       "no ApplicationController below"},
  };
  for (const auto& c : cases) {
    game_testing::GameFixtureOptions options;
    // The edit changes the scene's JSON before it is loaded, so the root meets the gap during its
    // own start-up.
    options.editScene = c.edit;
    options.expectCleanStart = false;
    GameFixture fx(options);
    fx.Start();
    ASSERT_NE(fx.app(), nullptr) << c.what;
    EXPECT_FALSE(fx.app()->started()) << c.what;
    bool found = false;
    // The message is searched for as a fragment, and an earlier hit is kept while later errors are
    // looked at.
    for (const auto& e : fx.Errors()) found = found || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.what;
    fx.Frames(3);  // the game does not crash afterwards
  }
}

}  // namespace
