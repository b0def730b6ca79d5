#include "engine/Backends.h"

#include "engine/Engine.h"

namespace engine {

void AddEngineSystems(Engine& engine) {
  (void)engine;
  // Order matters: it is the order of each frame phase's hooks.
  // 1. platform window, events and pointer input
  // 2. UI canvas and buttons
  // 3. physics
  // 4. animators
  // 5. audio
  // 6. rendering and screenshots
}

}  // namespace engine
