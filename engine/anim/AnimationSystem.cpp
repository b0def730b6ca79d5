#include "engine/anim/AnimationSystem.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"

namespace engine {

void AnimationSystem::OnAnimate(Engine& engine, float deltaTime) {
  frame_.clear();
  engine.world().FindObjectsOfType(found_);
  for (Animator* a : found_) frame_.emplace_back(a);
  // Animators created during the loop start with the next frame.
  for (const Handle<Animator>& h : frame_) {
    Animator* a = h.get();
    if (a && a->gameObject() && a->gameObject()->activeInHierarchy()) a->Advance(deltaTime);
  }
  frame_.clear();
}

}  // namespace engine
