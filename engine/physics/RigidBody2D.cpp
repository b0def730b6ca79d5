/*
 * Keeps a rigid body's configuration in plain fields and mirrors it to a Box2D body for as long as
 * the simulation has a record for it. Most setters store the value and, if a record is linked,
 * have ApplyBodyConfig check and push the whole configuration. Without a record the fields and
 * pending velocities wait until AddBody reads them. Velocities, once linked, live in the Box2D
 * body alone. Destruction unlinks the record and retires the component, so it is never simulated
 * again.
 */
#include "engine/physics/RigidBody2D.h"

#include <cmath>
#include <string>

#include "engine/physics/PhysicsInternal.h"
#include "engine/platform/Log.h"

namespace engine {

using physics_detail::BodyRecord;

template <>
const EnumNames* EnumNamesOf<BodyType2D>() {
  static const EnumNames names{{{static_cast<std::int32_t>(BodyType2D::Dynamic), "Dynamic"},
                                {static_cast<std::int32_t>(BodyType2D::Kinematic), "Kinematic"},
                                {static_cast<std::int32_t>(BodyType2D::Static), "Static"}}};
  return &names;
}

template <>
const EnumNames* EnumNamesOf<ForceMode>() {
  static const EnumNames names{{{static_cast<std::int32_t>(ForceMode::Force), "Force"},
                                {static_cast<std::int32_t>(ForceMode::Impulse), "Impulse"}}};
  return &names;
}

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Non-finite input would poison the whole world; refuse it where it enters.
bool Accept(const RigidBody2D& rb, const char* what, bool finite) {
  if (finite) return true;
  const GameObject* obj = rb.gameObject();
  Log::Error((obj ? obj->Path() : std::string("(detached)")) + ": RigidBody2D: " + what +
             " is not a finite number; ignored");
  return false;
}

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// Pending velocities are left out on purpose of the list: a copy starts at rest and unlinked.
RigidBody2D::RigidBody2D(const RigidBody2D& o)
    : Component(o),
      bodyType_(o.bodyType_),
      mass_(o.mass_),
      gravityScale_(o.gravityScale_),
      linearDamping_(o.linearDamping_),
      angularDamping_(o.angularDamping_),
      fixedRotation_(o.fixedRotation_) {}

// OnDestroyed normally has cleared the link by now; this covers a component deleted while still
// linked, whose record would keep a dangling pointer.
RigidBody2D::~RigidBody2D() {
  if (BodyRecord* r = record_.get()) r->sim->RemoveBody(*this);
}

void RigidBody2D::VisitFields(FieldVisitor& v) {
  Visit(v, "bodyType", bodyType_);
  Visit(v, "mass", mass_);
  Visit(v, "gravityScale", gravityScale_);
  Visit(v, "linearDamping", linearDamping_);
  Visit(v, "angularDamping", angularDamping_);
  Visit(v, "fixedRotation", fixedRotation_);
  // A visitor may have written fields of a live body.
  if (BodyRecord* r = record_.get()) r->sim->ApplyBodyConfig(*r);
}

void RigidBody2D::OnAttached() {
  // Without an engine or physics system the component stays unlinked until PhysicsSystem::Adopt
  // finds it.
  if (auto* sim = physics_detail::FindSimulation()) sim->AddBody(*this);
}

void RigidBody2D::OnActivated() {
  // The same call serves activation and deactivation: it reads the object's active state and does
  // nothing if the body already matches.
  if (BodyRecord* r = record_.get()) r->sim->BodyActiveChanged(*r);
}

void RigidBody2D::OnDeactivated() {
  if (BodyRecord* r = record_.get()) r->sim->BodyActiveChanged(*r);
}

void RigidBody2D::OnDestroyed() {
  if (BodyRecord* r = record_.get()) {
    r->sim->RemoveBody(*this);
  } else if (auto* sim = physics_detail::FindSimulation()) {
    sim->BodiesChanged();  // colliders below may have counted on this one
  }
  // RemoveBody sets this itself; the branch without a body needs it here, so that NearestRigidBody
  // passes over this component and AddBody refuses it.
  record_.retired = true;
}

void RigidBody2D::SetBodyType(BodyType2D type) {
  bodyType_ = type;
  if (BodyRecord* r = record_.get()) r->sim->ApplyBodyConfig(*r);
}

float RigidBody2D::mass() const {
  BodyRecord* r = record_.get();
  // With no body there are no shapes to weigh, so a dynamic body without a set mass reports 0.
  if (!r) return bodyType_ == BodyType2D::Dynamic && mass_ > 0 ? mass_ : 0;
  r->sim->SyncShapes();  // shapes added since the last step count already
  return r->body->GetMass();
}

void RigidBody2D::SetMass(float mass) {
  // Stored unchecked: for a dynamic body, ApplyMass logs a negative or non-finite value and falls
  // back to density.
  mass_ = mass;
  if (BodyRecord* r = record_.get()) r->sim->ApplyBodyConfig(*r);
}

void RigidBody2D::SetGravityScale(float scale) {
  // Refused before it is stored, because the value goes straight to Box2D without the check in
  // ApplyBodyConfig.
  if (!Accept(*this, "gravityScale", std::isfinite(scale))) return;
  gravityScale_ = scale;
  if (BodyRecord* r = record_.get()) r->body->SetGravityScale(scale);
}

void RigidBody2D::SetLinearDamping(float damping) {
  // The field keeps what was given; ApplyBodyConfig logs a negative or non-finite damping and
  // gives the body 0 instead.
  linearDamping_ = damping;
  if (BodyRecord* r = record_.get()) r->sim->ApplyBodyConfig(*r);
}

void RigidBody2D::SetAngularDamping(float damping) {
  angularDamping_ = damping;
  if (BodyRecord* r = record_.get()) r->sim->ApplyBodyConfig(*r);
}

void RigidBody2D::SetFixedRotation(bool fixed) {
  fixedRotation_ = fixed;
  // Box2D stops the spin and recomputes mass from density when this flag changes, so
  // ApplyBodyConfig applies the configured mass after it.
  if (BodyRecord* r = record_.get()) r->sim->ApplyBodyConfig(*r);
}

std::optional<Vec2> RigidBody2D::steppedPosition() const {
  BodyRecord* r = record_.get();
  if (!r) return std::nullopt;
  // This is the body's origin, which matches the object's position, not its centre of mass.
  const b2Vec2 p = r->body->GetPosition();
  return Vec2{p.x, p.y};
}

Vec2 RigidBody2D::velocity() const {
  if (BodyRecord* r = record_.get()) {
    const b2Vec2 v = r->body->GetLinearVelocity();
    return {v.x, v.y};
  }
  return pendingVelocity_;
}

void RigidBody2D::SetVelocity(Vec2 v) {
  if (!Accept(*this, "velocity", Finite(v))) return;
  if (BodyRecord* r = record_.get()) {
    // Box2D ignores this on a static body and wakes a sleeping one if the velocity is not zero.
    r->body->SetLinearVelocity(b2Vec2(v.x, v.y));
  } else {
    pendingVelocity_ = v;
  }
}

float RigidBody2D::angularVelocity() const {
  if (BodyRecord* r = record_.get()) return r->body->GetAngularVelocity() * kRadToDeg;
  return pendingAngularVelocity_;
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!Accept(*this, "angularVelocity", std::isfinite(degreesPerSecond))) return;
  // Box2D would still turn a fixed-rotation body by a set angular velocity.
  if (fixedRotation_) degreesPerSecond = 0;
  if (BodyRecord* r = record_.get()) {
    // Box2D works in radians: 180 degrees per second becomes about 3.14.
    r->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
  } else {
    pendingAngularVelocity_ = degreesPerSecond;
  }
}

void RigidBody2D::AddForce(Vec2 force, ForceMode mode) {
  if (!Accept(*this, "force", Finite(force))) return;
  BodyRecord* r = record_.get();
  // Unlike a velocity, a force or impulse given without a body is dropped, not kept for later.
  if (!r) return;
  if (mode == ForceMode::Impulse) {
    r->sim->SyncShapes();  // the impulse divides by the current mass
    // An impulse of 6 on a 2 kg body adds 3 m/s at once. Box2D applies it to dynamic bodies only;
    // true wakes a sleeping one.
    r->body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
  } else {
    // Forces add up until the next step clears them, so a frame that runs two steps feels this in
    // the first only.
    r->body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
  }
}

void RigidBody2D::AddTorque(float torque, ForceMode mode) {
  if (!Accept(*this, "torque", std::isfinite(torque))) return;
  BodyRecord* r = record_.get();
  if (!r) return;
  if (mode == ForceMode::Impulse) {
    // The change in spin is the impulse divided by the rotational inertia, which pending shapes or
    // a pending mass update would alter.
    r->sim->SyncShapes();
    r->body->ApplyAngularImpulse(torque, true);
  } else {
    r->body->ApplyTorque(torque, true);
  }
}

}  // namespace engine
