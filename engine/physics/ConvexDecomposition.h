#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// Splits a simple polygon outline (convex or concave, either winding, no
// crossing edges) into convex pieces of at most maxVertices points each, all
// counter-clockwise. Repeated points and points on a straight edge are dropped
// first. Concave outlines are ear-clipped into triangles that are then merged
// back into as few convex pieces as a greedy pass finds. False with a reason
// when the outline has too few distinct points, encloses no area or crosses
// itself.
bool DecomposeConvex(std::span<const Vec2> outline, int maxVertices,
                     std::vector<std::vector<Vec2>>& pieces, std::string& error);

}  // namespace engine
