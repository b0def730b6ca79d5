#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
struct ColliderRecord;
struct Access;
}  // namespace physics_detail

class RigidBody2D;

// One convex piece of a collider, in its object's local space (offset applied,
// scale not yet): a circle, or a convex polygon of at most kMaxVertices points.
struct ColliderPiece2D {
  static constexpr int kMaxVertices = 8;
  bool circle = false;
  Vec2 center{};  // circle
  float radius = 0;
  std::vector<Vec2> points;  // polygon, counter-clockwise
};

// A 2D collision shape. With a RigidBody2D on its object or an ancestor it is a
// shape of that body; otherwise it is a static shape that follows its object.
// Shapes are scaled by the object's world scale. Changes through the setters
// take effect before the next physics step.
class Collider2D : public Component {
 public:
  Collider2D() = default;
  // Copies the configuration only; the copy gets its own shapes once attached.
  Collider2D(const Collider2D& o);
  ~Collider2D() override;

  void VisitFields(FieldVisitor& v) override;

  // A trigger reports overlaps (OnTriggerBegin) and never pushes anything.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  // Kilograms per square metre; decides the body's mass unless the body sets one.
  float density() const { return density_; }
  void SetDensity(float density);

  // The body this collider is a shape of (nearest on the object or its
  // ancestors), or null for a static collider.
  RigidBody2D* attachedRigidbody() const;

  // The convex pieces of this shape; false with a reason when the configured
  // values cannot make a shape.
  bool BuildPieces(std::vector<ColliderPiece2D>& out, std::string& error) const;
  // A collider that can make no shape is refused with its file.
  bool CheckFields(std::string& error) const override;

 protected:
  // Pieces without the offset; values already checked for being finite.
  virtual bool BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const = 0;
  // Call after a shape field changed at run time.
  void ShapeChanged();

  void OnAttached() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  friend struct physics_detail::Access;

  // The link to this collider's fixtures. A copy starts unlinked.
  class Link {
   public:
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
    physics_detail::ColliderRecord* get() const { return record; }
    physics_detail::ColliderRecord* record = nullptr;
    bool retired = false;
    // Bumped by every setter so the physics world rebuilds this shape.
    std::uint64_t configVersion = 1;
  };

  bool isTrigger_ = false;
  Vec2 offset_{};
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  Link record_;
};

class CircleCollider2D final : public Collider2D {
  ENGINE_COMPONENT(CircleCollider2D)

 public:
  CircleCollider2D() = default;
  CircleCollider2D(const CircleCollider2D& o) : Collider2D(o), radius_(o.radius_) {}

  void VisitFields(FieldVisitor& v) override;
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  bool BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D final : public Collider2D {
  ENGINE_COMPONENT(BoxCollider2D)

 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D& o) : Collider2D(o), size_(o.size_) {}

  void VisitFields(FieldVisitor& v) override;
  // Full width and height, centred on the offset.
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);

 protected:
  bool BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const override;

 private:
  Vec2 size_{1, 1};
};

// Any simple outline (convex or not, either winding); concave outlines and
// outlines with more than eight points are split into convex pieces. At most
// kMaxPoints points: far more than any obstacle needs (the shipped ones have
// up to 24), few enough that splitting it stays quick.
class PolygonCollider2D final : public Collider2D {
  ENGINE_COMPONENT(PolygonCollider2D)

 public:
  static constexpr std::size_t kMaxPoints = 128;

  PolygonCollider2D() = default;
  PolygonCollider2D(const PolygonCollider2D& o) : Collider2D(o), points_(o.points_) {}

  void VisitFields(FieldVisitor& v) override;
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);

 protected:
  bool BuildShape(std::vector<ColliderPiece2D>& out, std::string& error) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace engine
