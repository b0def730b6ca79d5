#pragma once

#include <vector>

#include "engine/System.h"
#include "engine/scene/Object.h"

namespace engine {

class Animator;

// Advances every animator of an active object by the frame's game time (time
// scale 0 freezes them), in creation order.
class AnimationSystem final : public System {
 public:
  void OnAnimate(Engine& engine, float deltaTime) override;

 private:
  // Handles, because an event may destroy or deactivate any animator.
  std::vector<Handle<Animator>> frame_;
  std::vector<Animator*> found_;  // kept, so that a frame allocates nothing
};

}  // namespace engine
