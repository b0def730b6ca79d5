#pragma once

// The physics world's records and its Box2D side. Included only by the physics
// sources: no header that game code includes may show a Box2D type.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_detail {

class Simulation;
struct ColliderRecord;

// p' = m p + t, from a collider's object space into its body's space.
struct Placement2D {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
  float tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
  Placement2D operator*(const Placement2D& o) const {
    return {m00 * o.m00 + m01 * o.m10, m00 * o.m01 + m01 * o.m11,    m10 * o.m00 + m11 * o.m10,
            m10 * o.m01 + m11 * o.m11, m00 * o.tx + m01 * o.ty + tx, m10 * o.tx + m11 * o.ty + ty};
  }
  bool operator==(const Placement2D&) const = default;
};

// One Box2D body: a RigidBody2D's, or the implicit static body of one collider
// that has no rigid body above it.
struct BodyRecord {
  // What every step looks at first, together at the start of the record.
  GameObject* object = nullptr;  // whose transform the body follows
  // The object's worldVersion when body and object last agreed; anything else
  // means code moved the object.
  std::uint64_t seenVersion = 0;
  bool massDirty = true;
  RigidBody2D* rigid = nullptr;  // null for a collider's static body
  b2Body* body = nullptr;
  Simulation* sim = nullptr;
  ColliderRecord* staticOf = nullptr;  // the collider owning this static body
  b2Vec2 lastPos{0, 0};
  float lastAngle = 0;
  // The object's world rotation when its angle was last worked out, and that angle.
  Quat poseRotation;
  float poseAngle = 0;
  bool poseKnown = false;
  std::vector<ColliderRecord*> colliders;  // whose fixtures are on this body
};

struct ColliderRecord {
  // What every step looks at first, together at the start of the record.
  GameObject* object = nullptr;
  std::uint64_t seenVersion = 0;  // the object's worldVersion at the last check
  bool dirty = true;
  Simulation* sim = nullptr;
  std::uint64_t id = 0;  // creation order; keys contact pairs
  Collider2D* collider = nullptr;
  Handle<GameObject> objectHandle;
  BodyRecord* owner = nullptr;       // the body carrying the fixtures
  BodyRecord* staticBody = nullptr;  // own static body, when no rigid body is above
  std::vector<b2Fixture*> fixtures;
  bool built = false;  // fixtures stand for pieces at placement
  Placement2D placement;
  std::vector<ColliderPiece2D> pieces;
  bool piecesOk = false;
  std::uint64_t piecesVersion = 0;  // configVersion the pieces were built from
  std::uint64_t builtVersion = 0;   // piecesVersion the fixtures were built from
  std::uint64_t seenScale = 0;      // its scaleVersion when last resolved
  // The nearest rigid body above (NearestRigidBody), as it was when the
  // simulation's body set and the world's hierarchy had these versions.
  RigidBody2D* nearest = nullptr;
  std::uint64_t nearestBodies = 0;
  std::uint64_t nearestHierarchy = 0;
};

// Private access of the physics sources to the components' links.
struct Access {
  static RigidBody2D::Link& Link(RigidBody2D& rb) { return rb.record_; }
  static Collider2D::Link& Link(Collider2D& c) { return c.record_; }
  static Simulation& Sim(PhysicsSystem& s) { return *s.sim_; }
  static BodyType2D Type(const RigidBody2D& rb) { return rb.bodyType_; }
  static float Mass(const RigidBody2D& rb) { return rb.mass_; }
  static Vec2 PendingVelocity(const RigidBody2D& rb) { return rb.pendingVelocity_; }
  static float PendingAngularVelocity(const RigidBody2D& rb) { return rb.pendingAngularVelocity_; }
  static float GravityScale(const RigidBody2D& rb) { return rb.gravityScale_; }
  static float LinearDamping(const RigidBody2D& rb) { return rb.linearDamping_; }
  static float AngularDamping(const RigidBody2D& rb) { return rb.angularDamping_; }
  static bool FixedRotation(const RigidBody2D& rb) { return rb.fixedRotation_; }
};

// The simulation's physics system from the current engine, if it has one.
Simulation* FindSimulation();
// The rigid body a collider on obj belongs to: the nearest on obj or its
// ancestors that can be simulated.
RigidBody2D* NearestRigidBody(GameObject* obj);

// The Box2D world and every record, in creation order (stable iteration keeps
// runs deterministic). Also the contact listener: it only counts and records.
class Simulation final : public b2ContactListener {
 public:
  Simulation();
  ~Simulation() override;
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // --- components ---
  BodyRecord* AddBody(RigidBody2D& rb);
  void RemoveBody(RigidBody2D& rb);
  void BodyActiveChanged(BodyRecord& rec);
  // Pushes the rigid body's configuration to its Box2D body.
  void ApplyBodyConfig(BodyRecord& rec);
  ColliderRecord* AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);

  // --- the step ---
  // Shapes and masses up to date with the components.
  void SyncShapes();
  // Also bodies to objects that code moved.
  void Sync();
  void Step();

  b2World& world() { return world_; }
  std::uint64_t steps() const { return steps_; }
  std::size_t bodyCount() const { return bodies_.size(); }
  double accumulator = 0;

  // A rigid body joined or left (or was retired): nearest bodies change.
  void BodiesChanged() { ++bodiesVersion_; }

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

 private:
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  struct Event {
    Handle<GameObject> a, b;
    bool trigger;
  };
  struct Grace {
    PairKey key;
    bool trigger;
  };

  void Resolve(ColliderRecord& c);
  // NearestRigidBody(c.object), remembered until a body or a parent changes.
  RigidBody2D* Nearest(ColliderRecord& c);
  // Whether a collider that is not dirty only moved since it was resolved,
  // which changes nothing Resolve would do (its static body follows in Sync).
  bool OnlyMoved(const ColliderRecord& c) const;
  // Whether some enabled dynamic body sleeps: only those can be woken, so
  // without one the broad-phase query for overlaps can be left out.
  bool AnySleeper();
  void SleepersMayHaveChanged() { sleepersKnown_ = false; }
  // The rigid bodies that can move (enabled, not static), in order: a climb
  // keeps a dozen disabled ones (the burst's pieces) that the step never moves.
  const std::vector<BodyRecord*>& MovingBodies();
  void MovingBodiesChanged() { movingKnown_ = false; }
  bool BuildPieces(ColliderRecord& c);
  void BuildFixtures(ColliderRecord& c, BodyRecord& target);
  // keepTouching: the fixtures come back at once (a rebuild), so pairs touching
  // now do not begin again when the new fixtures touch in the next step.
  void DestroyFixtures(ColliderRecord& c, bool keepTouching);
  BodyRecord* CreateStaticBody(ColliderRecord& c);
  void DestroyBodyRecord(BodyRecord* rec);
  void ApplyMass(BodyRecord& rec);
  void PlaceBody(BodyRecord& rec);
  // Wakes the bodies in contact with body; WakeAround also those overlapping
  // it, WakeOverlapping those alone (for a body whose touching ones are awake).
  void WakeTouching(b2Body* body);
  void WakeAround(b2Body* body);
  void WakeOverlapping(b2Body* body);
  void WriteBack();
  void Dispatch();
  void Deliver(const Handle<GameObject>& receiver, const Handle<GameObject>& other, bool trigger);
  static PairKey KeyOf(b2Contact* contact, bool& trigger);
  static bool SinglePieces(b2Contact* contact);

  static constexpr std::size_t kContactRoom = 32;
  static constexpr std::size_t kContactPool = 256;  // about 56 KB of Box2D contacts

  b2World world_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<BodyRecord*> rigidBodies_;  // those of bodies_ with a RigidBody2D, in order
  std::vector<BodyRecord*> movingBodies_;
  bool movingKnown_ = false;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::uint64_t nextColliderId_ = 1;
  std::uint64_t steps_ = 0;
  std::uint64_t bodiesVersion_ = 1;
  bool sleepersKnown_ = false;
  bool anySleeper_ = false;
  // Touching fixture pairs per pair of colliders with several pieces (few at
  // a time: a flat list keeps its storage).
  std::vector<std::pair<PairKey, int>> touching_;
  int* Touching(const PairKey& key, bool add);
  std::vector<Grace> grace_;
  bool keepTouching_ = false;
  std::vector<Event> events_;
  std::vector<Event> dispatching_;          // the events being delivered
  std::vector<Handle<Behaviour>> targets_;  // the behaviours of the deliveries under way
};

}  // namespace engine::physics_detail
