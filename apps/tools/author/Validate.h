#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace author {

struct Problem {
  std::string file;
  std::string what;
};

// Checks the content that level authoring and play rely on: every single-obstacle
// template (one per obstacle kind, tagged with it, an animator with a controller,
// a sprite renderer on each direct child), every level template (obstacles whose
// tags name kinds, heights from 0 to 50 in ascending order), every animation
// controller, and every line of the level text file (level text whose kinds,
// heights, order, controllers and templates resolve). Assets are loaded through
// the engine's resources, so the engine's component types must be registered.
std::vector<Problem> ValidateContent(engine::Engine& eng);

}  // namespace author
