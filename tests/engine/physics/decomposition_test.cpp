/*
 * Splits outlines with DecomposeConvex and checks the pieces by geometry alone, then drops balls
 * onto polygon colliders to check the same shapes in a running world. Good outlines must come back
 * as small convex pieces whose areas add up to the original, which SignedArea and
 * StrictlyConvexCcw measure. Bad outlines must be refused with a reason and no pieces. The two
 * world tests compare resting heights, since a wrong split shows up as a ball stopping too high or
 * sliding away.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ConvexDecomposition.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

using engine::DecomposeConvex;
using engine::GameObject;
using engine::Vec2;
using physics_test::PhysicsWorld;
using Outline = std::vector<Vec2>;

namespace {

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The unit
// square gives 1, and the same corners in reverse give -1.
double SignedArea(const Outline& pts) {
  double a = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return a / 2;
}

bool StrictlyConvexCcw(const Outline& pts) {
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    const Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
    // The cross product of the edges into and out of b. Zero means a straight corner, so leftover
    // collinear or repeated points fail here too.
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) <= 0) return false;
  }
  return true;
}

// phase 0.5 puts a flat edge on top.
Outline Regular(int n, float r, float phase = 0) {
  // With n = 16 and phase 0.5, corners 3 and 4 lie at 78.75 and 101.25 degrees, level with each
  // other on both sides of the top.
  Outline o;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * 3.14159265f * (static_cast<float>(i) + phase) / static_cast<float>(n);
    o.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return o;
}

// Radii alternate between 2 and 0.8, so Star(5) has 10 corners, and the 5 inner ones are reflex
// and force a split.
Outline Star(int points) {
  Outline o;
  for (int i = 0; i < 2 * points; ++i) {
    const float a = 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
    const float r = i % 2 == 0 ? 2.0f : 0.8f;
    o.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return o;
}

struct OutlineCase {
  const char* name;
  Outline outline;
  // Both bounds are inclusive. They form a range where more than one split is acceptable.
  std::size_t minPieces, maxPieces;
};

struct Outlines : ::testing::Test, ::testing::WithParamInterface<OutlineCase> {};

TEST_P(Outlines, SplitIntoConvexPiecesCoveringTheSameArea) {
  const OutlineCase& c = GetParam();
  std::vector<Outline> pieces;
  std::string error;
  ASSERT_TRUE(DecomposeConvex(c.outline, 8, pieces, error)) << error;
  EXPECT_GE(pieces.size(), c.minPieces);
  EXPECT_LE(pieces.size(), c.maxPieces);
  double total = 0;
  for (const Outline& p : pieces) {
    EXPECT_GE(p.size(), 3u);
    EXPECT_LE(p.size(), 8u);
    EXPECT_TRUE(StrictlyConvexCcw(p));
    total += SignedArea(p);
    // Pieces use the outline's own corners only.
    for (Vec2 v : p) EXPECT_NE(std::find(c.outline.begin(), c.outline.end(), v), c.outline.end());
  }
  // The pieces are all counter-clockwise, but a clockwise outline has a negative area, so its sign
  // is dropped before comparing.
  EXPECT_NEAR(total, std::fabs(SignedArea(c.outline)), 1e-4);
}

// The 16-gon needs 3 pieces: each cut adds two corners to the total, so two pieces would share 18
// corners, more than 2 x 8. The 8-gon is exactly at the limit and stays whole.
INSTANTIATE_TEST_SUITE_P(
    Physics, Outlines,
    ::testing::Values(
        OutlineCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1},
        OutlineCase{"ClockwiseSquare", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 1},
        OutlineCase{"SquareWithRepeatsAndStraightPoints",
                    {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                    1,
                    1},
        OutlineCase{"LShape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2, 3},
        OutlineCase{
            "UShape", {{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {-1, 1}, {-1, 2}, {-2, 2}}, 3, 5},
        OutlineCase{"Star", Star(5), 3, 10}, OutlineCase{"SixteenGon", Regular(16, 1), 3, 3},
        OutlineCase{"EightGon", Regular(8, 1), 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadOutlineCase {
  const char* name;
  Outline outline;
  const char* message;
};

struct BadOutlines : ::testing::Test, ::testing::WithParamInterface<BadOutlineCase> {};

TEST_P(BadOutlines, AreRefusedWithAReason) {
  std::vector<Outline> pieces;
  std::string error;
  EXPECT_FALSE(DecomposeConvex(GetParam().outline, 8, pieces, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_TRUE(pieces.empty());
}

// Points are counted from 0, so the NAN in the second point is reported as point 1.
INSTANTIATE_TEST_SUITE_P(
    Physics, BadOutlines,
    ::testing::Values(
        BadOutlineCase{"Empty", {}, "has 0 points"},
        BadOutlineCase{"TwoPoints", {{0, 0}, {1, 1}}, "has 2 points"},
        BadOutlineCase{"AllOnALine", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "fewer than 3 distinct"},
        BadOutlineCase{"AllTheSame", {{1, 1}, {1, 1}, {1, 1}}, "fewer than 3 distinct"},
        BadOutlineCase{"BowTie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "crosses itself"},
        BadOutlineCase{"NotANumber", {{0, 0}, {1, NAN}, {0, 1}}, "point 1 is not a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsPolygons, AConcaveOutlineKeepsItsNotch) {
  PhysicsWorld w;
  GameObject* u = w.Object("U", {0, 0});
  u->AddComponent<engine::PolygonCollider2D>()->SetPoints(
      {{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {-1, 1}, {-1, 2}, {-2, 2}});
  // The notch is 2 wide and the ball 0.8, so it fits between the arms and rests at 1 + 0.4.
  GameObject* ball = w.Ball("Ball", {0, 3}, 0.4f);
  w.Frames(100);
  // Inside the notch on its floor at y = 1, not on the hull's top at y = 2.
  EXPECT_NEAR(ball->transform().position().y, 1.4f, 0.02f);
  EXPECT_EQ(PhysicsWorld::Log(ball), std::vector<std::string>{"collision U#"});
}

TEST(PhysicsPolygons, ARoundOutlineOfManyPointsHoldsABallOnTop) {
  PhysicsWorld w;
  GameObject* disc = w.Object("Disc", {0, 0});
  // The half phase matters: on a corner the ball could roll off, while on a level edge it stays at
  // x = 0.
  disc->AddComponent<engine::PolygonCollider2D>()->SetPoints(Regular(16, 1, 0.5f));
  GameObject* ball = w.Ball("Ball", {0, 3}, 0.5f);
  w.Frames(100);
  // On the flat top edge, at the 16-gon's inner radius cos(11.25 degrees).
  EXPECT_NEAR(ball->transform().position().y, 0.98079f + 0.5f, 0.02f);
  EXPECT_NEAR(ball->transform().position().x, 0.0f, 0.01f);
}

}  // namespace
