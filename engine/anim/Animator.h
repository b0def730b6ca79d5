#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays the states of an animator controller on its object and the object's
// children. The AnimationSystem advances it every frame by game time.
//
// Timing: each frame the clip time advances by deltaTime * speed first, then the
// tracks are applied at the new time, then the events whose time was reached
// since the previous frame fire (an event at time t fires in the first frame
// whose clip time reaches t, once per pass; an event at the very end included).
// A non-looping clip holds its last pose at its end.
//
// Transitions: immediate ones are checked before the clip advances; "atEnd" ones
// when a pass ends (every frame once a non-looping clip sits at its end). The
// new state starts from its beginning; an immediate transition to the state
// already playing is ignored.
class Animator final : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  Animator() = default;
  // A copy (template instantiation) starts fresh: no state until it is active.
  Animator(const Animator& o) : Component(o), controller(o.controller) {}

  AssetRef<AnimatorController> controller;

  void VisitFields(FieldVisitor& v) override { ENGINE_FIELD(v, controller); }

  // Starts state from its beginning unless it is the state already playing,
  // which continues.
  void Play(std::string_view state);
  // Starts state at normalizedTime (0..1 of its clip), always restarting it.
  // Only layer 0 exists (-1 means the same).
  void Play(std::string_view state, int layer, float normalizedTime);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  // The playing state's name; empty without a controller.
  std::string_view currentState() const;
  // Clip time over clip length; for a looping clip the integer part counts the
  // completed passes. 1 once a non-looping clip has ended.
  float normalizedTime() const;

  // Swaps the controller at run time and enters its default state with default
  // parameters; nullptr leaves the animator idle.
  void SetController(std::shared_ptr<AnimatorController> c);
  // The controller asset's name ("RectangleMove1"); empty without one.
  std::string controllerName() const;

  // One frame of animation (called by AnimationSystem).
  void Advance(float deltaTime);

 protected:
  // Activation restarts the default state with default parameter values.
  void OnActivated() override;

 private:
  // Rebuilds the run-time state when the controller field changed under us.
  void Bind();
  void Restart();
  void Enter(std::size_t state, float normalizedTime);
  const AnimatorState* state() const;
  bool Holds(const StateTransition& t) const;
  void ApplyTrack(const AnimationTrack& track, std::uint32_t& key, GameObject& target, float time);
  // The track's target, found on first use.
  GameObject* TargetOf(const AnimatorState& st, std::size_t track);
  GameObject* ResolvePath(const AnimatorState& st, const std::string& path);
  void ReportOnce(const std::string& message);

  // Run-time state; never copied (see the copy constructor).
  std::shared_ptr<const AnimatorController> bound_;  // the controller the state below is of
  int state_ = -1;
  float time_ = 0;               // clip time within the current pass
  std::uint32_t passes_ = 0;     // completed passes of a looping clip
  std::size_t eventCursor_ = 0;  // next event of this pass
  bool atEnd_ = false;           // a non-looping clip sits at its end
  std::uint64_t epoch_ = 0;      // bumped on every state entry, to stop stale events
  std::vector<char> params_;
  // Per track of the current state: its target, and the key its last sample
  // ended at (where the next one starts looking).
  struct TrackRun {
    Handle<GameObject> target;
    std::uint32_t key = 0;
  };
  std::vector<TrackRun> tracks_;
  std::vector<const AnimationEvent*> due_;  // scratch, events of this frame
  std::vector<std::string> reported_;
};

}  // namespace engine
