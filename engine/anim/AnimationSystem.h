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
  std::vector<Animator*> frame_;  // kept, so that a frame allocates nothing
};

}  // namespace engine
