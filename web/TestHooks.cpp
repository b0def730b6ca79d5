// The page's test hooks (web/pre.js exposes them as Module.tapclimbState and
// Module.tapclimbLocate): the game's state as a "state" trace line gives it,
// and where on the page a UI control is, so a test can touch it.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/platform/Window.h"
#include "game/core/StateTrace.h"

// The line --state-at writes at the end of the frame just run; "" before the game.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tapclimb_state() {
  static std::string line;
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return "";
  line = engine::Trace::Line("state", StateTrace::Snapshot(), e->time().frameCount, e->time().time);
  return line.c_str();
}

// "X Y": the centre of the named UI control in the canvas's pixels (the page
// turns them into CSS pixels, as touch events give them); "" when it is not shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tapclimb_locate(const char* name) {
  static std::string out;
  out.clear();
  engine::Engine* e = engine::Engine::TryGet();
  auto* window = e ? e->FindSystem<engine::WindowSystem>() : nullptr;
  std::string error;
  const auto at = window ? e->LocateClick(name, error) : std::nullopt;
  if (!at) return out.c_str();
  const engine::ViewRect v = window->viewRect();
  char text[64];
  std::snprintf(text, sizeof text, "%d %d", static_cast<int>(v.x + at->x),
                static_cast<int>(v.y + v.height - at->y));
  out = text;
  return out.c_str();
}
