#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include "engine/Engine.h"
#include "engine/platform/Runners.h"

namespace engine {

namespace {

// Called by the page once per animation frame.
void BrowserFrame(void* arg) {
  auto* engine = static_cast<Engine*>(arg);
  if (engine->RunFrame()) {
    engine->PresentFrame();
    return;
  }
  emscripten_cancel_main_loop();
  const int code = engine->exitCode();
  delete engine;  // closes the trace and the stores before the runtime goes
  emscripten_force_exit(code);
}

}  // namespace

void RunInBrowser(std::unique_ptr<Engine> engine) {
  // 0 frames a second: the browser's animation frame paces the loop. The last
  // argument unwinds this call; the engine lives on in the loop's argument.
  emscripten_set_main_loop_arg(BrowserFrame, engine.release(), 0, 1);
  __builtin_unreachable();
}

}  // namespace engine

#endif
