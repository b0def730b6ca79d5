#pragma once

#include <memory>

#include "engine/System.h"
#include "engine/render/Viewport.h"

namespace engine {

struct NativeWindow;

// The desktop (or phone) window and its events: pointer presses from the mouse
// and touch, keys and game controller buttons (Engine::PressKey and
// PressPadButton), F11 and Alt+Enter for fullscreen, closing to quit, focus
// loss or a hidden window to pause. One press a frame: a second press in a
// frame (another finger) and the events after it wait for the next frame.
// Added first, and only with a window.
// Whether a window could appear at all: an X or Wayland server is named in the
// environment, or a video driver is chosen explicitly (SDL_VIDEODRIVER).
bool HasDisplayServer();

class WindowSystem final : public System {
 public:
  // Opens the window; on failure logs why (naming --headless) and quits with 1.
  explicit WindowSystem(Engine& engine);
  ~WindowSystem() override;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  bool ok() const;
  bool focused() const;
  // Desktop fullscreen (F11 and Alt+Enter switch it).
  bool fullscreen() const;
  // Frames a second of the display the window is on; 0 when it does not say.
  int refreshRate() const;
  // The view rectangle in the window's pixels.
  ViewRect viewRect() const;
  // For the renderer; null when no window could be opened.
  std::shared_ptr<NativeWindow> native() const;

  // Sleeps until an event arrives or the time is up, and leaves the event for
  // the next frame (a runner's wait while the window has no focus).
  void WaitForEvent(int milliseconds);

  // Handles the window's queued events; never waits for one.
  void OnInput(Engine& engine) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
