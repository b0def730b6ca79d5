// The level elements inside the whole game: start-up through the root and an
// Infinity start from the menu, on the shared game fixture.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/LevelModel.h"
#include "game/levels/Movement.h"
#include "game/levels/Pool.h"
#include "game/screens/Canvas.h"
#include "game/screens/Menu.h"
#include "tests/game/support/GameFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Static and moving children of a fixture level template above height 5 (what
// an Infinity load at score 0 keeps).
std::pair<std::size_t, std::size_t> InfinityRecords(const std::filesystem::path& content, int n) {
  auto doc = nlohmann::json::parse(
      testing_support::ReadFile(content / ("Prefabs/Levels/Level" + std::to_string(n) + ".json")));
  std::size_t statics = 0, moving = 0;
  for (const auto& child : doc.value("children", nlohmann::json::array())) {
    if (child["position"][1].get<float>() <= 5) continue;
    bool mover = false;
    for (const auto& c : child.value("components", nlohmann::json::array()))
      mover |= c["type"] == "Movement";
    ++(mover ? moving : statics);
  }
  return {statics, moving};
}

}  // namespace

TEST(LevelsInTheGame, StartUpLoadsTheSavedLevelAndRegistersThePool) {
  game_testing::GameFixture fx;
  ASSERT_TRUE(fx.Start());
  ApplicationController& c = fx.controller();
  EXPECT_EQ(c.levelConverter->levelNumber, 1);
  auto loads = fx.Trace("load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0]["mode"], "level");
  EXPECT_EQ(loads[0]["level"], 1);

  PoolModel& pool = *fx.model().poolModel;
  engine::GameObject* poolObject = fx.view().poolView->gameObject();
  ASSERT_EQ(pool.poolLets.size(), poolObject->childCount());
  for (std::size_t i = 0; i < pool.poolLets.size(); ++i)
    EXPECT_EQ(pool.poolLets[i].get(), poolObject->child(i));
  EXPECT_EQ(c.levelConverter->Level->childCount(), 0u);
  EXPECT_FALSE(fx.view().checkPointView->gameObject()->activeSelf());

  // The menu shows the saved level's lowest obstacles as they come into reach.
  LevelModel& level = *fx.model().levelModel;
  const std::size_t pending = level.levelLetsData.size() + level.lets.size();
  fx.Frames(3);
  EXPECT_EQ(level.levelLetsData.size() + level.lets.size(), pending);
  for (auto& h : level.lets) EXPECT_EQ(h->parent(), fx.view().levelView->gameObject());
}

TEST(LevelsInTheGame, AnInfinityStartFromTheMenuLeavesOneFreshLevel) {
  game_testing::GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(2);
  fx.model().LevelMode = false;
  const std::size_t mark = fx.TraceMark();
  // Broadcast, then the menu's direct relay to the streamer: two resets.
  fx.controller().canvasController->menuController->StartGame();

  auto loads = fx.TraceSince(mark, "load");
  ASSERT_EQ(loads.size(), 2u);
  for (const auto& l : loads) EXPECT_EQ(l["mode"], "infinity");
  const int n = loads[1]["level"];
  const auto [statics, moving] = InfinityRecords(fx.content(), n);
  LevelModel& level = *fx.model().levelModel;
  EXPECT_TRUE(level.lets.empty());
  EXPECT_EQ(level.levelLetsData.size(), statics);
  EXPECT_EQ(level.movementLets.size(), moving);
  for (const LetData& d : level.levelLetsData) EXPECT_EQ(d.levelNum, n);
  EXPECT_FALSE(fx.controller().levelConverter->gameObject()->activeSelf());
}
