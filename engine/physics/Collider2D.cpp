/*
 * Keeps a collider's settings, checks them and turns them into convex pieces. Setters store a
 * value and call ShapeChanged, which rebuilds nothing itself but marks the linked simulation
 * record as dirty. BuildPieces checks the shared fields, lets the subclass's BuildShape make
 * pieces around the origin, and then moves them by the offset. The link to the simulation is
 * requested in OnAttached and given up in OnDestroyed or the destructor, so the code in between
 * has to cope with a null record.
 */
#include "engine/physics/Collider2D.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using physics_detail::ColliderRecord;

namespace {

std::string Number(float v) {
  return fmt::format("{}", v);
}

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Zero passes; NaN, infinity and negative values fail. The error text is touched only on failure.
bool AtLeastZero(const char* name, float v, std::string& error) {
  if (std::isfinite(v) && v >= 0) return true;
  error = std::string(name) + " is " + Number(v) + ", expected a number of at least 0";
  return false;
}

}  // namespace

// record_ is left out of the list, so the copy starts with no record, version 1 and retired false.
Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      isTrigger_(o.isTrigger_),
      offset_(o.offset_),
      friction_(o.friction_),
      bounciness_(o.bounciness_),
      density_(o.density_) {}

Collider2D::~Collider2D() {
  // Covers a collider that goes away while its record is still linked; one without a record skips
  // the call.
  if (ColliderRecord* r = record_.get()) r->sim->RemoveCollider(*this);
}

void Collider2D::VisitFields(FieldVisitor& v) {
  // A visitor may write any field: rebuild the shape before the next step.
  ShapeChanged();
  Visit(v, "isTrigger", isTrigger_);
  Visit(v, "offset", offset_);
  Visit(v, "friction", friction_);
  Visit(v, "bounciness", bounciness_);
  Visit(v, "density", density_);
}

void Collider2D::ShapeChanged() {
  // The version rises even without a record, so a change made before attachment is still counted;
  // the dirty flag can be set only once a record exists.
  ++record_.configVersion;
  if (ColliderRecord* r = record_.get()) r->dirty = true;
}

void Collider2D::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  ShapeChanged();
}
void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}
void Collider2D::SetFriction(float friction) {
  friction_ = friction;
  ShapeChanged();
}
void Collider2D::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  ShapeChanged();
}
void Collider2D::SetDensity(float density) {
  density_ = density;
  ShapeChanged();
}

RigidBody2D* Collider2D::attachedRigidbody() const {
  return physics_detail::NearestRigidBody(gameObject());
}

bool Collider2D::BuildPieces(std::vector<ColliderPiece2D>& out, std::string& error) const {
  out.clear();
  if (!Finite(offset_)) {
    error = "offset is not a finite vector";
    return false;
  }
  if (!AtLeastZero("friction", friction_, error) ||
      !AtLeastZero("bounciness", bounciness_, error) || !AtLeastZero("density", density_, error))
    return false;
  if (!BuildShape(out, error)) {
    // Pieces added before the failure are dropped, so a false result comes with an empty list, as
    // in the earlier exits.
    out.clear();
    return false;
  }
  // Both forms are shifted without asking which one a piece is: a circle has no points, and a
  // polygon does not use its center. A 1 by 1 box with offset (2, 0) ends up with x from 1.5 to
  // 2.5.
  for (ColliderPiece2D& p : out) {
    p.center += offset_;
    for (Vec2& q : p.points) q += offset_;
  }
  return true;
}

bool Collider2D::CheckFields(std::string& error) const {
  // Runs the full build and throws the pieces away, so whatever BuildPieces would refuse is
  // refused here with the same message.
  std::vector<ColliderPiece2D> pieces;
  return BuildPieces(pieces, error);
}

void Collider2D::OnAttached() {
  // Without a simulation the collider stays unlinked, and the activation hooks then do nothing.
  if (auto* sim = physics_detail::FindSimulation()) sim->AddCollider(*this);
}

void Collider2D::OnActivated() {
  // Activation and deactivation keep the record and just mark it dirty; adding and removing belong
  // to attachment and destruction.
  if (ColliderRecord* r = record_.get()) r->dirty = true;
}

void Collider2D::OnDeactivated() {
  if (ColliderRecord* r = record_.get()) r->dirty = true;
}

void Collider2D::OnDestroyed() {
  if (ColliderRecord* r = record_.get()) r->sim->RemoveCollider(*this);
  // Set even when there was no record to remove.
  record_.retired = true;
}

// --- circle ------------------------------------------------------------------

void CircleCollider2D::VisitFields(FieldVisitor& v) {
  // The base call marks the shape as changed, which also covers a write to radius here.
  Collider2D::VisitFields(v);
  Visit(v, "radius", radius_);
}

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

bool CircleCollider2D::BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const {
  if (!(std::isfinite(radius_) && radius_ > 0)) {
    error = "radius is " + Number(radius_) + ", expected a positive number";
    return false;
  }
  ColliderPiece2D& p = out.emplace_back();
  p.circle = true;
  p.radius = radius_;
  return true;
}

// --- box ---------------------------------------------------------------------

void BoxCollider2D::VisitFields(FieldVisitor& v) {
  Collider2D::VisitFields(v);
  Visit(v, "size", size_);
}

void BoxCollider2D::SetSize(Vec2 size) {
  size_ = size;
  ShapeChanged();
}

bool BoxCollider2D::BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const {
  if (!(Finite(size_) && size_.x > 0 && size_.y > 0)) {
    error = "size is (" + Number(size_.x) + ", " + Number(size_.y) + "), expected positive numbers";
    return false;
  }
  const float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
  // Corners run counter-clockwise from the lower left, as ColliderPiece2D requires. Size (2, 1)
  // gives (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5).
  out.push_back({false, {}, 0, {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}});
  return true;
}

// --- polygon -----------------------------------------------------------------

void PolygonCollider2D::VisitFields(FieldVisitor& v) {
  Collider2D::VisitFields(v);
  Visit(v, "points", points_);
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  ShapeChanged();
}

bool PolygonCollider2D::BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const {
  // Tested before the split, whose crossing check compares pairs of edges and so grows with the
  // square of the point count.
  if (points_.size() > kMaxPoints) {
    error = "points: " + std::to_string(points_.size()) + " points, more than the " +
            std::to_string(kMaxPoints) + " an outline may have";
    return false;
  }
  std::vector<std::vector<Vec2>> pieces;
  if (!DecomposeConvex(points_, ColliderPiece2D::kMaxVertices, pieces, error)) {
    // The splitter's messages do not name the field, so it is put in front: "points: encloses no
    // area".
    error = "points: " + error;
    return false;
  }
  for (auto& piece : pieces) out.push_back({false, {}, 0, std::move(piece)});
  return true;
}

}  // namespace engine
