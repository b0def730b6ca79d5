#include "engine/platform/Runners.h"

#include "engine/Engine.h"
#include "engine/platform/Window.h"

namespace engine {

int RunEngine(Engine& engine) {
  return engine.headless() ? RunHeadless(engine) : RunDesktop(engine);
}

int RunEngine(std::unique_ptr<Engine> engine) {
#ifdef __EMSCRIPTEN__
  // In a page even a headless run goes frame by frame, never holding the page
  // up; under node (no page) it runs straight through.
  if (!engine->headless() || HasDisplayServer()) RunInBrowser(std::move(engine));
#endif
  return RunEngine(*engine);
}

}  // namespace engine
