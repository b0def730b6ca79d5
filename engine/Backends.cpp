#include "engine/Backends.h"

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

namespace engine {

void AddEngineSystems(Engine& engine) {
  (void)engine;
  // Order matters: it is the order of each frame phase's hooks.
  // 1. platform window, events and pointer input
  if (!engine.headless()) engine.AddSystem(std::make_unique<WindowSystem>(engine));
  // 2. UI canvas and buttons
  engine.AddSystem(std::make_unique<UISystem>(engine));
  // 3. physics
  engine.AddSystem(std::make_unique<PhysicsSystem>());
  // 4. animators
  engine.AddSystem(std::make_unique<AnimationSystem>());
  // 5. audio
  engine.AddSystem(std::make_unique<AudioSystem>(engine));
  // 6. rendering and screenshots
  engine.AddSystem(std::make_unique<RenderSystem>(engine));
}

}  // namespace engine
