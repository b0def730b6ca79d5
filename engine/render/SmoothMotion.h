#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class RigidBody2D;

// Draws its object, and everything below it, between the positions the object
// had after the last two fixed physics steps, by the fraction of a step that
// game time has run past the last one: motion that comes in 0.02 s steps looks
// smooth at any frame rate. Drawing only: the transform stays what physics and
// code set, so nothing the game reads changes.
//
// Jumps are drawn as jumps. An object with a rigid body that code moves (not
// its step) is drawn where code put it, and goes on from there; an object that
// code moves in step with the physics (a camera that follows a body) calls
// Jump() when it is put somewhere new.
class SmoothMotion final : public Component {
  ENGINE_COMPONENT(SmoothMotion)

 public:
  void VisitFields(FieldVisitor&) override {}

  // The next position observed is drawn as it is, not reached from the last one.
  void Jump() { jump_ = true; }

  // Once a frame, after the frame's steps, updates and routines: notes the
  // position the object has after steps fixed physics steps so far.
  void Observe(std::uint64_t steps);
  // Where to draw the object, fraction (0 to 1) of a step past the last one.
  Vec3 Drawn(double fraction) const;

 protected:
  void OnActivated() override { jump_ = true; }

 private:
  Vec3 from_{}, to_{};
  std::uint64_t fromStep_ = 0, toStep_ = 0;
  bool jump_ = true;
};

}  // namespace engine
