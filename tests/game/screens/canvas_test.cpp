#include "game/screens/Canvas.h"

#include <gtest/gtest.h>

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
