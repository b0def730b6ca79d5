#include "engine/anim/AnimationSystem.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"

namespace engine {

void AnimationSystem::OnAnimate(Engine& engine, float deltaTime) {
  frame_.clear();
  for (Animator* a : engine.world().FindObjectsOfType<Animator>()) frame_.emplace_back(a);
  // Animators created during the loop start with the next frame.
  for (const Handle<Animator>& h : frame_) {
    Animator* a = h.get();
    if (a && a->gameObject() && a->gameObject()->activeInHierarchy()) a->Advance(deltaTime);
  }
  frame_.clear();
}

}  // namespace engine
