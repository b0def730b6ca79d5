#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tapclimb {

// The start-up's check of the game's content (which builds the main scene,
// handed back in built), made on a worker while the main thread opens what
// the first frame draws into. In a window that loads OpenGL, tens of
// milliseconds the check would otherwise add to the wait for the first frame;
// the worker also opens the fonts the scene's texts use.
// Headless, and where the engine runs no threads ("workers" = "inline", the
// browser), the check alone, on this thread.
// The problem found, or empty.
std::string CheckContentBesideTarget(engine::Engine& eng, std::unique_ptr<engine::Scene>& built);

}  // namespace tapclimb
