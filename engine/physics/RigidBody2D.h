#pragma once

#include <cstdint>
#include <optional>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
struct BodyRecord;
struct Access;
}  // namespace physics_detail

// Static bodies move only when code moves their object; colliders without any
// rigid body get one implicitly.
enum class BodyType2D : std::int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

// Force: acts during the next physics step only. Impulse: changes velocity at once.
enum class ForceMode : std::int32_t { Force = 0, Impulse = 1 };

template <>
const EnumNames* EnumNamesOf<BodyType2D>();
template <>
const EnumNames* EnumNamesOf<ForceMode>();

// A 2D rigid body. Colliders on its object and on descendants without a rigid
// body of their own are its shapes. World units are metres, angles degrees.
class RigidBody2D final : public Component {
  ENGINE_COMPONENT(RigidBody2D)

 public:
  RigidBody2D() = default;
  // Copies the configuration only; the copy gets its own body once attached.
  RigidBody2D(const RigidBody2D& o);
  ~RigidBody2D() override;

  void VisitFields(FieldVisitor& v) override;

  BodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(BodyType2D type);
  // The body's mass: the configured one when set, otherwise density times area.
  // Kinematic and static bodies report 0 (they behave as infinitely heavy).
  float mass() const;
  // 0 lets the colliders' densities decide.
  void SetMass(float mass);
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float linearDamping() const { return linearDamping_; }
  void SetLinearDamping(float damping);
  float angularDamping() const { return angularDamping_; }
  void SetAngularDamping(float damping);
  bool fixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool fixed);

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise; always 0 with fixed rotation.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // Through the centre of mass. A force (newtons) acts during the next step and
  // is then cleared; an impulse (newton seconds) changes the velocity at once.
  void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);
  // Newton metres (Force) or newton metre seconds (Impulse).
  void AddTorque(float torque, ForceMode mode = ForceMode::Force);

  // Whether the physics world currently simulates this body.
  bool hasBody() const { return record_.get() != nullptr; }
  // Where the body is in the physics world: where the last step left it, or
  // where code had put its object when that step began. nullopt without a body.
  std::optional<Vec2> steppedPosition() const;

 protected:
  void OnAttached() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  friend struct physics_detail::Access;

  // The link to the body in the physics world. A copy starts unlinked, so a
  // copied component never shares or copies simulation state.
  class Link {
   public:
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
    physics_detail::BodyRecord* get() const { return record; }
    physics_detail::BodyRecord* record = nullptr;
    bool retired = false;  // destroyed: never simulated again
  };

  BodyType2D bodyType_ = BodyType2D::Dynamic;
  float mass_ = 0;
  float gravityScale_ = 1;
  float linearDamping_ = 0;
  float angularDamping_ = 0.05f;
  bool fixedRotation_ = false;

  // Velocities set while there is no body; handed to the body when it is made.
  Vec2 pendingVelocity_{};
  float pendingAngularVelocity_ = 0;
  Link record_;
};

}  // namespace engine
