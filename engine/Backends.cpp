#include "engine/Backends.h"

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/BrowserPage.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

namespace engine {

void AddEngineSystems(Engine& engine) {
  (void)engine;
  // Order matters: it is the order of each frame phase's hooks.
  // 1. platform window, events and pointer input (and in a browser, its page)
  if (!engine.headless()) engine.AddSystem(std::make_unique<WindowSystem>(engine));
#ifdef __EMSCRIPTEN__
  if (!engine.headless()) engine.AddSystem(std::make_unique<BrowserPage>());
#endif
  // 2. UI canvas and buttons
  engine.AddSystem(std::make_unique<UISystem>(engine));
  // 3. physics
  engine.AddSystem(std::make_unique<PhysicsSystem>());
  // 4. animators
  engine.AddSystem(std::make_unique<AnimationSystem>());
  // 5. audio (a browser's sound waits for the player's first gesture)
#ifdef __EMSCRIPTEN__
  engine.AddSystem(std::make_unique<AudioSystem>(engine, AudioStart::OnRequest));
#else
  engine.AddSystem(std::make_unique<AudioSystem>(engine));
#endif
  // 6. rendering and screenshots
  engine.AddSystem(std::make_unique<RenderSystem>(engine));
}

}  // namespace engine
