#pragma once

namespace engine {

class Engine;

// A backend that takes part in the frame: platform window and events, UI buttons,
// physics, animators, audio, rendering. Hooks run in the documented frame order.
class System {
 public:
  virtual ~System() = default;
  // Phase 1: after input polling, before tasks (pointer presses already known).
  virtual void OnInput(Engine&) {}
  // Phase 3: game time of this frame for fixed physics steps.
  virtual void OnPhysics(Engine&, double /*gameDeltaTime*/) {}
  // Phase 6: animators advance and fire their events.
  virtual void OnAnimate(Engine&, float /*deltaTime*/) {}
  // Phase 7: draw (skipped headless unless a screenshot is due).
  virtual void OnRender(Engine&) {}
  // After the frame: audio null device and the like.
  virtual void OnFrameEnd(Engine&) {}
  // Outside the frame step, from a runner with a display: shows the frame just
  // drawn. This is where a desktop window waits for vsync; the step never waits.
  virtual void OnPresent(Engine&) {}
};

}  // namespace engine
