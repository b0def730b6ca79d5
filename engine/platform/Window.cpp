#include "engine/platform/Window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlHandles.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

bool HasDisplayServer() {
#ifdef __EMSCRIPTEN__
  // A page has its canvas; node (headless runs of the web build) has none.
  return EM_ASM_INT({ return typeof document == 'undefined' ? 0 : 1; }) != 0;
#endif
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

namespace {

// Events that press the pointer: the game reads at most one press a frame.
bool IsPress(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
      return true;
    case SDL_MOUSEBUTTONDOWN:
      return e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT;
    case SDL_KEYDOWN:
      return !e.key.repeat && (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT);
    default:
      return false;
  }
}

}  // namespace

struct WindowSystem::Impl {
  std::shared_ptr<NativeWindow> native;
  ViewRect view;
  bool focused = true;
  bool hidden = false;  // minimised, or a browser tab in the background
  // Events held back for a later frame: from a second press in a frame on,
  // so that each press gets a frame of its own and none is lost.
  std::vector<SDL_Event> held;

  void UpdateView(Engine& engine) {
    int w = 0, h = 0;
    SDL_GetWindowSize(native->window.get(), &w, &h);
    view = LetterboxView(w, h);
    engine.input().SetScreenSize(view.width, view.height);
  }

  void Press(Engine& engine, float x, float y) {
    // Presses on the letterbox bars are not presses on the game.
    if (auto p = TargetToView(view, x, y)) engine.input().Press(*p);
  }

  void Move(Engine& engine, float x, float y) {
    if (auto p = TargetToView(view, x, y)) engine.input().Move(*p);
  }

  void SetFocus(Engine& engine, bool has) {
    focused = has;
    engine.SetPaused(!focused || hidden);
  }

  void SetHidden(Engine& engine, bool is) {
    hidden = is;
    engine.SetPaused(!focused || hidden);
  }

  // Handles an event now, or holds it (and all after it) for the next frame
  // when this frame has its press already.
  void Take(Engine& engine, const SDL_Event& e) {
    if (!held.empty() || (IsPress(e) && engine.input().GetPointerDown())) {
      held.push_back(e);
      return;
    }
    Handle(engine, e);
  }

  void Handle(Engine& engine, const SDL_Event& e) {
    Input& input = engine.input();
    switch (e.type) {
      case SDL_QUIT:
        engine.Quit(0);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            engine.Quit(0);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocus(engine, false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(engine, true);
            break;
          // A browser tab in the background (or a phone's lock) pauses as focus loss does.
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            SetHidden(engine, true);
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            SetHidden(engine, false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateView(engine);
            break;
          default:
            break;
        }
        break;
      // Phones send these instead of focus changes.
      case SDL_APP_WILLENTERBACKGROUND:
        SetFocus(engine, false);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        SetFocus(engine, true);
        break;
      case SDL_MOUSEBUTTONDOWN:
        input.NotePlayer();
        // Touches also arrive as synthetic mouse events; the finger events count.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Press(engine, static_cast<float>(e.button.x) + 0.5f,
                static_cast<float>(e.button.y) + 0.5f);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input.Release();
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Move(engine, static_cast<float>(e.motion.x) + 0.5f,
               static_cast<float>(e.motion.y) + 0.5f);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION: {
        int w = 0, h = 0;
        SDL_GetWindowSize(native->window.get(), &w, &h);
        const float x = e.tfinger.x * static_cast<float>(w);
        const float y = e.tfinger.y * static_cast<float>(h);
        if (e.type == SDL_FINGERDOWN) {
          input.NotePlayer();
          Press(engine, x, y);
        } else {
          Move(engine, x, y);
        }
        break;
      }
      case SDL_FINGERUP:
        input.Release();
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        input.NotePlayer();
        switch (e.key.keysym.sym) {
          case SDLK_LEFT:
            input.KeyDown(Key::Left);
            input.Press(input.LeftTapPoint());
            break;
          case SDLK_RIGHT:
            input.KeyDown(Key::Right);
            input.Press(input.RightTapPoint());
            break;
          case SDLK_ESCAPE:
          case SDLK_AC_BACK:
            input.KeyDown(Key::Escape);
#ifndef __EMSCRIPTEN__
            engine.Quit(0);  // a browser tab is closed by the browser, not the game
#endif
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
};

WindowSystem::WindowSystem(Engine& engine) : impl_(std::make_unique<Impl>()) {
  auto fail = [&](const std::string& why) {
    Log::Error("cannot open a window: " + why + "; run with --headless to play without a window");
    engine.Quit(1);
    impl_->native.reset();
  };
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  impl_->native = std::make_shared<NativeWindow>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (!impl_->native->video.ok()) {
    fail(std::string("the video system did not start (") + SDL_GetError() + ")");
    return;
  }
  const EngineConfig& config = engine.config();
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas to the viewport; SDL follows it, and draws at the
  // device's pixel ratio while window sizes and pointers stay in CSS pixels.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
  const Uint32 flags = SDL_WINDOW_RESIZABLE;
#endif
  impl_->native->window.reset(SDL_CreateWindow("tapclimb", SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, config.width, config.height,
                                               flags));
  if (!impl_->native->window) {
    fail(SDL_GetError());
    return;
  }
#ifndef __EMSCRIPTEN__
  SDL_SetWindowMinimumSize(impl_->native->window.get(), kViewAspectWidth * 10,
                           kViewAspectHeight * 10);
#endif
  impl_->UpdateView(engine);
}

WindowSystem::~WindowSystem() = default;

bool WindowSystem::ok() const {
  return impl_->native != nullptr;
}
bool WindowSystem::focused() const {
  return impl_->focused;
}
ViewRect WindowSystem::viewRect() const {
  return impl_->view;
}
std::shared_ptr<NativeWindow> WindowSystem::native() const {
  return impl_->native;
}

void WindowSystem::WaitForEvent(int milliseconds) {
  // A null event leaves the event in the queue for the next frame's poll.
  if (impl_->native) SDL_WaitEventTimeout(nullptr, milliseconds);
}

void WindowSystem::OnInput(Engine& engine) {
  if (!impl_->native) return;
  std::vector<SDL_Event> earlier;
  earlier.swap(impl_->held);
  for (const SDL_Event& e : earlier) impl_->Take(engine, e);
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->Take(engine, e);
}

}  // namespace engine
