// Colliders that can never have a shape, or whose outline would stall the
// first physics step, are content errors when their file is loaded, naming the
// file and the object, not a pass-through obstacle (or a frozen game) later.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "tests/support/TestSupport.h"

namespace {

// A round outline of n points; optionally every other point pulled in (concave).
std::string Outline(int n, bool star = false) {
  std::string points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = star && i % 2 ? 0.5 : 1.0;
    points += (i ? "," : "") + std::string("[") + std::to_string(r * std::cos(a)) + "," +
              std::to_string(r * std::sin(a)) + "]";
  }
  return "[" + points + "]";
}

TEST(ColliderFiles, ShapelessAndHugeCollidersAreRefusedAtLoad) {
  struct Case {
    const char* name;
    std::string component;  // the collider's JSON
    std::string fragment;   // empty: loads
  } cases[] = {
      {"a box", R"({"type": "BoxCollider2D", "size": [1, 2]})", ""},
      {"a circle", R"({"type": "CircleCollider2D", "radius": 0.5})", ""},
      {"128 points", R"({"type": "PolygonCollider2D", "points": )" + Outline(128, true) + "}", ""},
      {"129 points", R"({"type": "PolygonCollider2D", "points": )" + Outline(129) + "}",
       "(PolygonCollider2D): points: 129 points, more than the 128 an outline may have"},
      {"2,000 points", R"({"type": "PolygonCollider2D", "points": )" + Outline(2000, true) + "}",
       "2000 points, more than the 128"},
      {"a box of size 0", R"({"type": "BoxCollider2D", "size": [0, 1]})",
       "(BoxCollider2D): size is (0, 1), expected positive numbers"},
      {"a box of negative size", R"({"type": "BoxCollider2D", "size": [1, -2]})",
       "expected positive numbers"},
      {"a circle of radius 0", R"({"type": "CircleCollider2D", "radius": 0})",
       "(CircleCollider2D): radius is 0"},
      {"a negative circle", R"({"type": "CircleCollider2D", "radius": -1})", "radius is -1"},
      {"two points", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]})",
       "(PolygonCollider2D): points: "},
      {"collinear points", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [2, 0]]})",
       "(PolygonCollider2D): points: "},
      {"a crossing outline",
       R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]})",
       "(PolygonCollider2D): points: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::HeadlessEngine h;
    h.AddContent("Prefabs/Obstacle.json", R"({"name": "Obstacle", "children": [{"name": "Part",
        "components": [)" + c.component + "]}]}");
    std::string error;
    const bool loaded = h.LoadScene(
        "Level", R"({"objects": [{"name": "Spike", "template": "Prefabs/Obstacle"}]})", &error);
    EXPECT_EQ(loaded, c.fragment.empty()) << error;
    if (c.fragment.empty()) continue;
    EXPECT_NE(error.find("Obstacle.json: root \"Obstacle\" > children[0] \"Part\" components[0]"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

}  // namespace
