#include "engine/anim/AnimationSystem.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"

namespace engine {

void AnimationSystem::OnAnimate(Engine& engine, float deltaTime) {
  // A copy of the list: animators created during the loop start with the next
  // frame. An event may destroy any animator; its memory stays until the end
  // of the frame, so a destroyed one is skipped by its flag.
  engine.world().FindObjectsOfType(frame_);
  for (Animator* a : frame_)
    if (a->IsAlive() && a->gameObject() && a->gameObject()->activeInHierarchy())
      a->Advance(deltaTime);
}

}  // namespace engine
