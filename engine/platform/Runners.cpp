#include "engine/platform/Runners.h"

#include "engine/Engine.h"

namespace engine {

int RunEngine(Engine& engine) {
  return engine.headless() ? RunHeadless(engine) : RunDesktop(engine);
}

int RunEngine(std::unique_ptr<Engine> engine) {
#ifdef __EMSCRIPTEN__
  if (!engine->headless()) RunInBrowser(std::move(engine));
#endif
  return RunEngine(*engine);
}

}  // namespace engine
