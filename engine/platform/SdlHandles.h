#pragma once

// Internal to the engine's platform and render code: RAII owners for SDL
// resources. Never included from a header that game code sees.

#include <SDL.h>

#include <memory>

namespace engine::sdl {

struct Deleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

using WindowPtr = std::unique_ptr<SDL_Window, Deleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, Deleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, Deleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, Deleter>;

// One reference to SDL subsystems (SDL counts them), released on destruction.
class Subsystem {
 public:
  explicit Subsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
  ~Subsystem() {
    if (flags_) SDL_QuitSubSystem(flags_);
  }
  Subsystem(const Subsystem&) = delete;
  Subsystem& operator=(const Subsystem&) = delete;
  bool ok() const { return flags_ != 0; }

 private:
  Uint32 flags_;
};

}  // namespace engine::sdl

namespace engine {

// The platform window, shared by the window system (events) and the renderer
// (drawing), so that it outlives whichever of them goes last.
struct NativeWindow {
  explicit NativeWindow(Uint32 subsystems) : video(subsystems) {}
  sdl::Subsystem video;
  sdl::WindowPtr window;  // declared after video: destroyed before it shuts down
};

}  // namespace engine
