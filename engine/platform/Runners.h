#pragma once

#include <memory>

namespace engine {

class Engine;

// The runners drive the engine's frame step (Engine::RunFrame, the same on
// every platform, which never waits) until the engine quits, and each paces
// the steps its own way. They return the engine's exit code.

// As fast as the steps go: the frame clock is virtual (tests, bots, replays).
int RunHeadless(Engine& engine);

// A desktop window: caps the frame rate at the target one, presents each frame
// (with vsync where the display offers it, and never faster than the display
// where it does not) and, while the window has no focus, sleeps on its events
// instead of spinning.
int RunDesktop(Engine& engine);

// A browser page: the page's animation frames call the step, once each. The
// runner takes the engine (the stack is gone once the page drives the loop)
// and the call does not return; when the engine quits, the runtime exits with
// its code.
[[noreturn]] void RunInBrowser(std::unique_ptr<Engine> engine);

// The runner for this build and engine: headless or in the window.
int RunEngine(Engine& engine);
// The same, for an engine the runner may keep: in a browser build an engine in
// a page (a headless one too) goes to RunInBrowser.
int RunEngine(std::unique_ptr<Engine> engine);

}  // namespace engine
