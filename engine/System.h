#pragma once

namespace engine {

class Engine;

// A backend that takes part in the frame: platform window and events, UI buttons,
// physics, animators, audio, rendering. Hooks run in the documented frame order.
class System {
 public:
  // The hooks of the frame, as bits.
  enum Hook : unsigned { kInput = 1, kPhysics = 2, kAnimate = 4, kRender = 8, kFrameEnd = 16 };

  virtual ~System() = default;
  // Phase 1: after input polling, before tasks (pointer presses already known).
  virtual void OnInput(Engine&) { empty_ |= kInput; }
  // Phase 3: game time of this frame for fixed physics steps.
  virtual void OnPhysics(Engine&, double /*gameDeltaTime*/) { empty_ |= kPhysics; }
  // Phase 6: animators advance and fire their events.
  virtual void OnAnimate(Engine&, float /*deltaTime*/) { empty_ |= kAnimate; }
  // Phase 7: draw (skipped headless unless a screenshot is due).
  virtual void OnRender(Engine&) { empty_ |= kRender; }
  // After the frame: audio null device and the like.
  virtual void OnFrameEnd(Engine&) { empty_ |= kFrameEnd; }
  // Outside the frame step, from a runner with a display: shows the frame just
  // drawn. This is where a desktop window waits for vsync; the step never waits.
  virtual void OnPresent(Engine&) {}

  // Whether the hook is the empty default: known after its first call, from
  // then on the frame loop leaves it out (most systems use one or two hooks).
  bool Skips(Hook hook) const { return (empty_ & hook) != 0; }

 private:
  unsigned empty_ = 0;
};

}  // namespace engine
