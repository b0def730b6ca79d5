#include "engine/platform/Window.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlHandles.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/platform/WindowSettings.h"
#include "engine/render/PngFile.h"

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
// The content's image for the window's title bar and the task switcher.
constexpr const char* kWindowIconFile = "Icon.png";

void SetWindowIcon(SDL_Window* window, const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
  (void)window;  // a page's icons are in its manifest
  (void)file;
#else
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;  // content without an icon: the system's
  Image image;
  std::string error;
  if (!ReadPng(file, image, error)) {
    Log::Error(file.string() + ": cannot be read as the window icon: " + error);
    return;
  }
  sdl::SurfacePtr icon(SDL_CreateRGBSurfaceWithFormatFrom(
      image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (icon) SDL_SetWindowIcon(window, icon.get());
#endif
}

// F11 and Alt+Enter switch between the window and desktop fullscreen.
bool TogglesFullscreen(const SDL_Keysym& k) {
  return k.sym == SDLK_F11 ||
         ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
}

// The keys the engine reads: the arrows steer and move the focus, Tab and
// Shift+Tab move it too, Return (either) and Space press the focused control.
std::optional<Key> KeyOf(const SDL_Keysym& k) {
  switch (k.sym) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_TAB:
      return (k.mod & KMOD_SHIFT) ? Key::Up : Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    default:
      return std::nullopt;
  }
}

std::optional<PadButton> PadButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    default:
      return std::nullopt;
  }
}

// Events that may press the pointer: the game reads at most one press a frame.
bool IsPress(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_CONTROLLERBUTTONDOWN:
      return true;
    case SDL_MOUSEBUTTONDOWN:
      return e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT;
    case SDL_KEYDOWN:
      return !e.key.repeat && KeyOf(e.key.keysym).has_value();
    default:
      return false;
  }
}

// The display the pointer is on (where the player is looking), else the first.
int DisplayUnderPointer() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point p{x, y};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&p, &bounds)) return d;
  }
  return 0;
}

struct Placement {
  WindowSize size;
  int x = 0, y = 0;
  bool fullscreen = false;
};

// A first window fits the usable area of its display (without panels and
// docks, with room for its title bar), at the size kept from the last run or
// else the configured one; an exact size (--size, tests) is taken as it is.
Placement PlaceWindow(const EngineConfig& config, const WindowState& kept) {
  Placement p;
  p.size = {config.width, config.height};
  const int display = DisplayUnderPointer();
  p.x = p.y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  if (!config.windowFromSettings) return p;
  if (kept.size) p.size = *kept.size;
  p.fullscreen = kept.fullscreen;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 &&
      SDL_GetDisplayBounds(display, &usable) != 0)
    return p;
  const WindowSize room{usable.w, usable.h - kWindowFrameAllowance};
  p.size = FitWindow(p.size, room);
  // Centred in the room, below its title bar.
  p.x = usable.x + (usable.w - p.size.width) / 2;
  p.y = usable.y + (usable.h - p.size.height + kWindowFrameAllowance) / 2;
  return p;
}

struct ControllerCloser {
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
}  // namespace

struct WindowSystem::Impl {
  std::shared_ptr<NativeWindow> native;
  ViewRect view;
  bool focused = true;
  bool hidden = false;  // minimised, or a browser tab in the background
  // Events held back for a later frame: from a second press in a frame on,
  // so that each press gets a frame of its own and none is lost.
  std::vector<SDL_Event> held;
  PixelScale scale;
  WindowSize windowed;  // the window's size in points when it was last not fullscreen
  std::optional<WindowSettingsFile> settings;  // with a data folder
  // Game controllers, by joystick instance id; opened as they are plugged in
  // (SDL reports those present at start as plugged in too).
  std::unique_ptr<sdl::Subsystem> controllerSystem;
  std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, ControllerCloser>> controllers;
  // The controllers and the icon wait for the second frame, when the first is
  // on the screen: together a few milliseconds that start-up need not wait for.
  int framesBegun = 0;
  std::filesystem::path iconFile;

  void OpenAfterFirstFrame() {
    // Without controller support the game still plays by mouse, touch and keys.
    controllerSystem = std::make_unique<sdl::Subsystem>(SDL_INIT_GAMECONTROLLER);
    SetWindowIcon(native->window.get(), iconFile);
  }

  void OpenController(int deviceIndex) {
    std::unique_ptr<SDL_GameController, ControllerCloser> c(SDL_GameControllerOpen(deviceIndex));
    if (!c) {
      Log::Error(std::string("cannot open game controller ") + std::to_string(deviceIndex) + ": " +
                 SDL_GetError());
      return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get()));
    controllers[id] = std::move(c);
  }

  // The view in the pixels the window is drawn with (more than its points on
  // a high-DPI display), which the screen size and pointer positions use too.
  void UpdateView(Engine& engine) {
    SDL_Window* w = native->window.get();
    WindowSize points, pixels;
    SDL_GetWindowSize(w, &points.width, &points.height);
    SDL_GetWindowSizeInPixels(w, &pixels.width, &pixels.height);
    scale = PixelScale::Of(points, pixels);
    view = LetterboxView(pixels.width, pixels.height);
    engine.input().SetScreenSize(view.width, view.height);
    if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN)) windowed = points;
  }

  // x, y in the window's points.
  void Press(Engine& engine, float x, float y) {
    // Presses on the letterbox bars are not presses on the game.
    if (auto p = TargetToView(view, x * scale.x, y * scale.y)) engine.input().Press(*p);
  }

  void Move(Engine& engine, float x, float y) {
    if (auto p = TargetToView(view, x * scale.x, y * scale.y)) engine.input().Move(*p);
  }

  WindowState State() const {
    WindowState state;
    state.size = windowed;
    state.fullscreen = (SDL_GetWindowFlags(native->window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    return state;
  }

  // Desktop fullscreen: the view letterboxed in the whole screen, at the
  // screen's own mode (no mode switch).
  void ToggleFullscreen() {
    SDL_Window* w = native->window.get();
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Log::Error(std::string("cannot switch fullscreen: ") + SDL_GetError());
      return;
    }
    // Not every video driver gives the window its size back by itself.
    if (full && windowed.width > 0) SDL_SetWindowSize(w, windowed.width, windowed.height);
    if (settings) settings->Save(State());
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
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          input.NotePointerDevice();
          Press(engine, static_cast<float>(e.button.x) + 0.5f,
                static_cast<float>(e.button.y) + 0.5f);
        }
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
        int w = 0, h = 0;  // points, as the mouse's
        SDL_GetWindowSize(native->window.get(), &w, &h);
        const float x = e.tfinger.x * static_cast<float>(w);
        const float y = e.tfinger.y * static_cast<float>(h);
        if (e.type == SDL_FINGERDOWN) {
          input.NotePlayer();
          input.NotePointerDevice();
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
        if (TogglesFullscreen(e.key.keysym)) {
          ToggleFullscreen();
        } else if (auto key = KeyOf(e.key.keysym)) {
#ifdef __EMSCRIPTEN__
          // A browser tab is closed by the browser, not the game.
          if (*key == Key::Escape) {
            input.KeyDown(Key::Escape);
            break;
          }
#endif
          engine.PressKey(*key);
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        OpenController(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        controllers.erase(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        input.NotePlayer();
        if (auto button = PadButtonOf(e.cbutton.button)) engine.PressPadButton(*button);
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
  WindowState start;
#ifndef __EMSCRIPTEN__
  // A page's canvas takes the size the page gives it: no settings.json there.
  if (!config.dataDir.empty()) impl_->settings.emplace(config.dataDir);
#endif
  if (impl_->settings && config.windowFromSettings) start = impl_->settings->Load();
  const Placement place = PlaceWindow(config, start);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl_->native->window.reset(
      SDL_CreateWindow("tapclimb", place.x, place.y, place.size.width, place.size.height, flags));
  if (!impl_->native->window) {
    fail(SDL_GetError());
    return;
  }
  impl_->windowed = place.size;
#ifndef __EMSCRIPTEN__
  SDL_SetWindowMinimumSize(impl_->native->window.get(), kViewAspectWidth * 10,
                           kViewAspectHeight * 10);
#endif
  impl_->iconFile = config.contentRoot / kWindowIconFile;
  impl_->UpdateView(engine);
}

WindowSystem::~WindowSystem() {
  // The window as the player left it, for the next start.
  if (impl_->native && impl_->native->window && impl_->settings)
    impl_->settings->Save(impl_->State());
}

bool WindowSystem::ok() const {
  return impl_->native != nullptr;
}
bool WindowSystem::focused() const {
  return impl_->focused;
}
int WindowSystem::refreshRate() const {
  if (!impl_->native || !impl_->native->window) return 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(impl_->native->window.get());
  return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

bool WindowSystem::fullscreen() const {
  return impl_->native && impl_->native->window &&
         (SDL_GetWindowFlags(impl_->native->window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
             SDL_WINDOW_FULLSCREEN_DESKTOP;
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
  if (impl_->framesBegun < 2 && ++impl_->framesBegun == 2) impl_->OpenAfterFirstFrame();
  std::vector<SDL_Event> earlier;
  earlier.swap(impl_->held);
  for (const SDL_Event& e : earlier) impl_->Take(engine, e);
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->Take(engine, e);
}

}  // namespace engine
