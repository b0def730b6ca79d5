/*
 * Starts the game from a scene with one piece taken out and checks that the loss is reported once
 * and play goes on. The scene is edited as JSON through the fixture's options before the game is
 * built, so the missing piece is absent from the first frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using ball_test::ordered_json;

namespace {

// Drops the components of a type from the scene node at path.
std::function<void(ordered_json&)> Without(std::string path, std::string type) {
  // Both strings are captured by copy, because the returned function runs after the parameters of
  // Without are gone.
  return [path, type](ordered_json& scene) {
    ordered_json& comps = (*game_testing::SceneNode(scene, path))["components"];
    // The components to keep go into a new array, in their old order, so nothing is erased from
    // the list being walked.
    ordered_json kept = ordered_json::array();
    for (auto& c : comps)
      if (c.value("type", "") != type) kept.push_back(c);
    comps = kept;
  };
}

// Counts messages that contain the text, so a message that repeats it still counts once.
int ErrorsMentioning(Game& g, const std::string& text) {
  const auto errors = g.fx.Errors();
  return static_cast<int>(std::count_if(errors.begin(), errors.end(), [&](const std::string& e) {
    return e.find(text) != std::string::npos;
  }));
}

TEST(MissingPieces, NoLevelEndAnimatorIsNamedOnceAndTheFlightStillRuns) {
  ball_test::Options o;
  o.edit = Without("App/Views/LevelEnd", "Animator");
  // The missing animator is already reported at start-up, so a start without errors cannot be
  // demanded here.
  o.expectCleanStart = false;
  Game g(o);
  EXPECT_EQ(ErrorsMentioning(g, "\"LevelEnd\""), 1) << "named at start-up";
  g.StartRun(true);
  g.PlaceBall(0, 50.5f);
  g.Frames(1);
  EXPECT_TRUE(g.ballModel().levelCompleteFly);
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  g.levelComplete().GoMenu();
  // A second completion in the same game, needed to show that the report is not repeated.
  g.StartRun(true);
  g.PlaceBall(0, 50.5f);
  g.Frames(1);
  EXPECT_EQ(ErrorsMentioning(g, "no animator on \"LevelEnd\""), 1)
      << "reported once, not at every completion";
}

TEST(MissingPieces, ABallWithoutATrailStillResetsAndFlies) {
  ball_test::Options o;
  o.edit = Without("App/Views/Ball", "TrailRenderer");
  Game g(o);
  g.StartRun(true);
  g.PlaceBall(0, 50.5f);
  g.Frames(1);
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  EXPECT_EQ(g.body().velocity(), (engine::Vec2{0, 0}));
  g.levelComplete().GoMenu();
  EXPECT_TRUE(g.ballObject().activeSelf());
  EXPECT_EQ(g.ballObject().transform().position(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(ErrorsMentioning(g, "no trail renderer"), 1);
}

TEST(MissingPieces, AGlintWithoutCircleIsNamedAndTheOthersStillWork) {
  ball_test::Options o;
  o.edit = [](ordered_json& scene) {
    (*game_testing::SceneNode(scene, "App/Views/Blick/Glint0"))["children"] = ordered_json::array();
  };
  Game g(o);
  g.StartRun(false);
  for (int tap = 0; tap < 2; ++tap) {
    g.Press(100);
    g.Frames(2);
  }
  // The tap on the incomplete glint still moves the index on, so the second tap reaches Glint1 and
  // leaves the index at 2.
  EXPECT_EQ(g.glintModel().index, 2);
  EXPECT_EQ(ErrorsMentioning(g, "\"Glint0\" has no child \"Circle\""), 1);
}

}  // namespace
