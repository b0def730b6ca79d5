#include <gtest/gtest.h>

#include "tests/game/ball/BallFixture.h"

using ball_test::Game;
using Enums::EventName;

namespace {

engine::Vec3 CameraAt(Game& g) {
  return g.camera().transform().position();
}

TEST(CameraFollow, ClimbsOneUnitBelowTheBallAndNeverComesDown) {
  Game g;
  g.StartRun(false);
  struct Step {
    float ballX, ballY, cameraY;
  };
  // Each row: where the ball is in a frame, and where the camera is after it.
  const Step steps[] = {
      {0, 10, 9},           // one below the ball
      {0, 4, 9},            // a falling ball never pulls it down
      {0, 10, 9},           // exactly one above the camera: it stays
      {1.5f, 10.5f, 9.5f},  // never sideways
      {-2, 30, 29},
  };
  for (const Step& s : steps) {
    g.PlaceBall(s.ballX, s.ballY);
    g.Frames(1);
    EXPECT_EQ(CameraAt(g), (engine::Vec3{0, s.cameraY, -10})) << "ball at " << s.ballY;
  }
}

TEST(CameraFollow, StaysPutInTheMenuAndReturnsOnEndGame) {
  Game g;
  g.Frames(1);
  g.PlaceBall(0, 12);  // the menu's ball (not following)
  g.Frames(1);
  EXPECT_EQ(CameraAt(g), (engine::Vec3{0, 0, -10}));

  g.StartRun(false);
  g.PlaceBall(0, 12);
  g.Frames(1);
  EXPECT_EQ(CameraAt(g).y, 11);

  Deliver(nullptr, &*g.controllers().cameraController, 2, EventName::EndGame);
  EXPECT_EQ(CameraAt(g), (engine::Vec3{0, 0, -10}));
  EXPECT_FALSE(g.model().cameraModel->move);
  g.PlaceBall(0, 20);
  g.Frames(2);
  EXPECT_EQ(CameraAt(g), (engine::Vec3{0, 0, -10}));
}

TEST(CameraFollow, FollowsTheFinishingFlightToWhereTheBallStops) {
  Game g;
  g.StartRun(true);
  g.PlaceBall(0, 50.5f);
  g.Frames(1);
  ASSERT_TRUE(g.RunUntil([&] { return g.ballModel().levelComplActive; }, 600));
  g.Frames(2);
  EXPECT_NEAR(CameraAt(g).y, g.ballY() - 1, 1e-4f);
  EXPECT_GE(CameraAt(g).y, 64);
}

}  // namespace
