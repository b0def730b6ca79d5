#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/platform/Log.h"

namespace engine::physics_detail {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;
// Box2D welds polygon points closer than half a linear slop and rejects what is
// left when it is not a proper polygon; we drop such pieces before it sees them.
constexpr float kWeld = 0.5f * b2_linearSlop * 1.05f;
constexpr float kMinArea = 1e-6f;

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

b2BodyType ToBox2D(BodyType2D t) {
  switch (t) {
    case BodyType2D::Kinematic:
      return b2_kinematicBody;
    case BodyType2D::Static:
      return b2_staticBody;
    case BodyType2D::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

Placement2D LocalPlacement(const Transform& t) {
  const float a = t.localRotation().EulerZ() * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  const Vec3 sc = t.localScale(), p = t.localPosition();
  return {c * sc.x, -s * sc.y, s * sc.x, c * sc.y, p.x, p.y};
}

// Object pose for Box2D: world position and angle about z; non-finite values
// (a bug elsewhere) become 0 rather than poisoning the world.
void WorldPose(const GameObject& obj, b2Vec2& pos, float& angle) {
  const Vec3 p = obj.transform().position();
  pos.Set(std::isfinite(p.x) ? p.x : 0.0f, std::isfinite(p.y) ? p.y : 0.0f);
  angle = obj.transform().rotation().EulerZ() * kDegToRad;
  if (!std::isfinite(angle)) angle = 0;
}

// Welds close points and checks that what is left is a proper convex polygon.
int PreparePolygon(const std::vector<Vec2>& in, const Placement2D& place, b2Vec2* out) {
  int n = 0;
  for (Vec2 p : in) {
    const Vec2 q = place.Apply(p);
    if (!Finite(q)) return 0;
    bool weld = false;
    for (int k = 0; k < n && !weld; ++k) {
      const float dx = out[k].x - q.x, dy = out[k].y - q.y;
      weld = dx * dx + dy * dy < kWeld * kWeld;
    }
    if (!weld && n < b2_maxPolygonVertices) out[n++].Set(q.x, q.y);
  }
  if (n < 3) return 0;
  float area2 = 0;
  for (int i = 1; i + 1 < n; ++i) area2 += b2Cross(out[i] - out[0], out[i + 1] - out[0]);
  return std::fabs(area2) * 0.5f > kMinArea ? n : 0;
}

class WakeQuery final : public b2QueryCallback {
 public:
  explicit WakeQuery(b2Body* self) : self_(self) {}
  bool ReportFixture(b2Fixture* f) override {
    b2Body* b = f->GetBody();
    if (b != self_ && b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
    return true;
  }

 private:
  b2Body* self_;
};

}  // namespace

Simulation* FindSimulation() {
  Engine* engine = Engine::TryGet();
  PhysicsSystem* system = engine ? engine->FindSystem<PhysicsSystem>() : nullptr;
  return system ? &Access::Sim(*system) : nullptr;
}

RigidBody2D* NearestRigidBody(GameObject* obj) {
  for (GameObject* o = obj; o; o = o->parent()) {
    RigidBody2D* rb = o->GetComponent<RigidBody2D>();
    if (rb && !Access::Link(*rb).retired) return rb;
  }
  return nullptr;
}

Simulation::Simulation() : world_(b2Vec2(0.0f, -9.81f)) {
  world_.SetContactListener(this);
  world_.SetAutoClearForces(true);
  // Room for a busy step's contacts from the start, so that the first busy
  // step in the middle of a climb allocates nothing.
  events_.reserve(kContactRoom);
  dispatching_.reserve(kContactRoom);
  targets_.reserve(kContactRoom);
  grace_.reserve(kContactRoom);
  touching_.reserve(kContactRoom);
  // Box2D's pool of contacts takes another block of memory whenever a step has
  // more overlapping pairs than ever before: room for a busy scene's from the
  // start (addresses only; nothing the step computes depends on them).
  b2BlockAllocator* pool = world_.GetContactManager().m_allocator;
  std::array<void*, kContactPool> blocks{};
  for (void*& b : blocks) b = pool->Allocate(sizeof(b2Contact));
  for (void* b : blocks) pool->Free(b, sizeof(b2Contact));
}

Simulation::~Simulation() {
  world_.SetContactListener(nullptr);
  // Components may outlive the world (an engine torn down out of order).
  for (auto& b : bodies_)
    if (b->rigid) Access::Link(*b->rigid).record = nullptr;
  for (auto& c : colliders_) Access::Link(*c->collider).record = nullptr;
}

// --- components --------------------------------------------------------------

BodyRecord* Simulation::AddBody(RigidBody2D& rb) {
  auto& link = Access::Link(rb);
  if (link.record) return link.record;
  GameObject* obj = rb.gameObject();
  if (link.retired || !rb.IsAlive() || !obj) return nullptr;
  if (obj->GetComponent<RigidBody2D>() != &rb) {
    Log::Error(obj->Path() +
               ": RigidBody2D: the object already has a rigid body; this one is ignored");
    link.retired = true;
    BodiesChanged();
    return nullptr;
  }
  BodiesChanged();
  SleepersMayHaveChanged();
  MovingBodiesChanged();
  auto rec = std::make_unique<BodyRecord>();
  rec->sim = this;
  rec->rigid = &rb;
  rec->object = obj;
  b2BodyDef def;
  def.type = ToBox2D(Access::Type(rb));
  WorldPose(*obj, def.position, def.angle);
  def.enabled = obj->activeInHierarchy();
  const Vec2 v = Access::PendingVelocity(rb);
  def.linearVelocity.Set(v.x, v.y);
  def.angularVelocity = Access::PendingAngularVelocity(rb) * kDegToRad;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(rec.get());
  rec->body = world_.CreateBody(&def);
  rec->seenVersion = obj->transform().worldVersion();
  rec->lastPos = def.position;
  rec->lastAngle = def.angle;
  link.record = rec.get();
  BodyRecord* out = rec.get();
  bodies_.push_back(std::move(rec));
  rigidBodies_.push_back(out);
  ApplyBodyConfig(*out);
  // Colliders below that were static or another body's shapes move to this one.
  for (auto& c : colliders_)
    if (c->object->IsDescendantOf(obj)) c->dirty = true;
  return out;
}

void Simulation::RemoveBody(RigidBody2D& rb) {
  auto& link = Access::Link(rb);
  link.retired = true;
  BodiesChanged();
  BodyRecord* rec = link.record;
  if (!rec) return;
  link.record = nullptr;
  DestroyBodyRecord(rec);
}

void Simulation::BodyActiveChanged(BodyRecord& rec) {
  const bool active = rec.object->activeInHierarchy();
  if (rec.body->IsEnabled() == active) return;
  // Box2D lets bodies resting on a vanished one sleep on in mid-air.
  WakeTouching(rec.body);
  rec.body->SetEnabled(active);
  SleepersMayHaveChanged();
  MovingBodiesChanged();
}

void Simulation::ApplyBodyConfig(BodyRecord& rec) {
  if (!rec.rigid) return;
  const RigidBody2D& rb = *rec.rigid;
  auto where = [&] { return rec.object->Path() + ": RigidBody2D: "; };
  auto checked = [&](const char* name, float v, float fallback) {
    if (std::isfinite(v) && v >= 0) return v;
    Log::Error(where() + name + " is " + fmt::format("{}", v) +
               ", expected a number of at least 0");
    return fallback;
  };
  const BodyType2D type = Access::Type(rb);
  if (type != BodyType2D::Dynamic && type != BodyType2D::Kinematic && type != BodyType2D::Static)
    Log::Error(where() + "bodyType " + std::to_string(static_cast<int>(type)) +
               " is not Dynamic, Kinematic or Static; simulated as Dynamic");
  b2Body* b = rec.body;
  if (b->GetType() != ToBox2D(type)) {
    // Box2D drops the body's contacts on a type change; they are not new.
    keepTouching_ = true;
    b->SetType(ToBox2D(type));
    keepTouching_ = false;
    SleepersMayHaveChanged();
    MovingBodiesChanged();
  }
  const float gravity = Access::GravityScale(rb);
  if (std::isfinite(gravity)) {
    b->SetGravityScale(gravity);
  } else {
    Log::Error(where() + "gravityScale is not a finite number");
  }
  b->SetLinearDamping(checked("linearDamping", Access::LinearDamping(rb), 0));
  b->SetAngularDamping(checked("angularDamping", Access::AngularDamping(rb), 0));
  if (b->IsFixedRotation() != Access::FixedRotation(rb))
    b->SetFixedRotation(Access::FixedRotation(rb));
  rec.massDirty = true;
  ApplyMass(rec);
}

ColliderRecord* Simulation::AddCollider(Collider2D& c) {
  auto& link = Access::Link(c);
  if (link.record) return link.record;
  GameObject* obj = c.gameObject();
  if (link.retired || !c.IsAlive() || !obj) return nullptr;
  auto rec = std::make_unique<ColliderRecord>();
  rec->sim = this;
  rec->id = nextColliderId_++;
  rec->collider = &c;
  rec->object = obj;
  rec->objectHandle = obj;
  link.record = rec.get();
  colliders_.push_back(std::move(rec));
  return link.record;
}

void Simulation::RemoveCollider(Collider2D& c) {
  auto& link = Access::Link(c);
  link.retired = true;
  ColliderRecord* rec = link.record;
  if (!rec) return;
  link.record = nullptr;
  DestroyFixtures(*rec, false);
  if (rec->owner) std::erase(rec->owner->colliders, rec);
  if (rec->staticBody) DestroyBodyRecord(rec->staticBody);
  std::erase_if(colliders_,
                [rec](const std::unique_ptr<ColliderRecord>& r) { return r.get() == rec; });
}

BodyRecord* Simulation::CreateStaticBody(ColliderRecord& c) {
  auto rec = std::make_unique<BodyRecord>();
  rec->sim = this;
  rec->staticOf = &c;
  rec->object = c.object;
  b2BodyDef def;
  def.type = b2_staticBody;
  WorldPose(*c.object, def.position, def.angle);
  def.enabled = c.object->activeInHierarchy();
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(rec.get());
  rec->body = world_.CreateBody(&def);
  SleepersMayHaveChanged();
  rec->seenVersion = c.object->transform().worldVersion();
  rec->lastPos = def.position;
  rec->lastAngle = def.angle;
  rec->massDirty = false;
  bodies_.push_back(std::move(rec));
  return bodies_.back().get();
}

void Simulation::DestroyBodyRecord(BodyRecord* rec) {
  WakeTouching(rec->body);
  // Reports the ends of its touching contacts while the colliders still know
  // their fixtures.
  world_.DestroyBody(rec->body);
  SleepersMayHaveChanged();
  // Colliders that live on find their next body (or become static) before the
  // next step; by then those destroyed along with this body are gone.
  for (ColliderRecord* c : rec->colliders) {
    c->fixtures.clear();
    c->owner = nullptr;
    c->built = false;
    c->dirty = true;
  }
  if (rec->staticOf && rec->staticOf->staticBody == rec) rec->staticOf->staticBody = nullptr;
  if (rec->rigid) {
    std::erase(rigidBodies_, rec);
    MovingBodiesChanged();
  }
  std::erase_if(bodies_, [rec](const std::unique_ptr<BodyRecord>& r) { return r.get() == rec; });
}

// --- shapes ------------------------------------------------------------------

bool Simulation::BuildPieces(ColliderRecord& c) {
  const std::uint64_t version = Access::Link(*c.collider).configVersion;
  if (c.piecesVersion == version) return c.piecesOk;
  c.piecesVersion = version;
  c.pieces.clear();
  std::string error;
  c.piecesOk = c.collider->BuildPieces(c.pieces, error);
  if (!c.piecesOk) {
    c.pieces.clear();
    Log::Error(c.object->Path() + ": " + std::string(c.collider->TypeName()) + ": " + error +
               "; the collider has no shape");
  }
  return c.piecesOk;
}

bool Simulation::OnlyMoved(const ColliderRecord& c) const {
  // A collider on the object of the body carrying it (its own static body, or
  // a rigid body there): its shapes depend on that object's world scale alone,
  // and its body on the rigid bodies above, which have not changed.
  const BodyRecord* owner = c.owner;
  if (!owner || owner->object != c.object) return false;
  if (c.object->transform().scaleVersion() != c.seenScale) return false;
  const World* world = c.object->scene() ? c.object->scene()->world() : nullptr;
  if (!world || c.nearestBodies != bodiesVersion_ ||
      c.nearestHierarchy != world->hierarchyVersion())
    return false;
  if (owner == c.staticBody) return c.nearest == nullptr;
  return owner->rigid && owner->rigid == c.nearest && !Access::Link(*c.nearest).retired;
}

RigidBody2D* Simulation::Nearest(ColliderRecord& c) {
  const World* world = c.object->scene() ? c.object->scene()->world() : nullptr;
  const std::uint64_t hierarchy = world ? world->hierarchyVersion() : 0;
  const bool known = c.nearestBodies == bodiesVersion_ && c.nearestHierarchy == hierarchy &&
                     hierarchy != 0 && (!c.nearest || !Access::Link(*c.nearest).retired);
  if (!known) {
    c.nearest = NearestRigidBody(c.object);
    c.nearestBodies = bodiesVersion_;
    c.nearestHierarchy = hierarchy;
  }
  return c.nearest;
}

void Simulation::Resolve(ColliderRecord& c) {
  GameObject* obj = c.object;
  BodyRecord* target = nullptr;
  if (RigidBody2D* rb = Nearest(c)) target = AddBody(*rb);
  if (target) {
    if (c.staticBody) {
      DestroyFixtures(c, c.built);
      if (c.owner) std::erase(c.owner->colliders, &c);
      c.owner = nullptr;
      DestroyBodyRecord(c.staticBody);
    }
  } else {
    if (!c.staticBody) {
      DestroyFixtures(c, c.built);
      if (c.owner) std::erase(c.owner->colliders, &c);
      c.owner = nullptr;
      c.staticBody = CreateStaticBody(c);
    }
    target = c.staticBody;
    BodyActiveChanged(*target);
  }

  const bool shaped = BuildPieces(c);
  // Shapes on the body's own object stay while it is inactive: the disabled body
  // covers them. Shapes on an inactive descendant leave the body.
  const bool wanted = shaped && (obj->activeInHierarchy() || obj == target->object);
  Placement2D place;
  if (wanted) {
    for (GameObject* o = obj; o && o != target->object; o = o->parent())
      place = LocalPlacement(o->transform()) * place;
    const Vec3 s = target->object->transform().lossyScale();
    place = Placement2D{s.x, 0, 0, s.y, 0, 0} * place;
  }
  const bool same = target == c.owner && wanted == c.built &&
                    (!wanted || (place == c.placement && c.builtVersion == c.piecesVersion));
  if (same) return;
  DestroyFixtures(c, c.built && wanted);
  if (c.owner != target) {
    if (c.owner) std::erase(c.owner->colliders, &c);
    c.owner = target;
    target->colliders.push_back(&c);
  }
  c.built = wanted;
  c.placement = place;
  c.builtVersion = c.piecesVersion;
  if (wanted) BuildFixtures(c, *target);
}

void Simulation::BuildFixtures(ColliderRecord& c, BodyRecord& target) {
  const Collider2D& col = *c.collider;
  const Placement2D& place = c.placement;
  b2FixtureDef fd;
  fd.friction = col.friction();
  fd.restitution = col.bounciness();
  fd.density = col.density();
  fd.isSensor = col.isTrigger();
  fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
  const float stretch =
      std::max(std::hypot(place.m00, place.m10), std::hypot(place.m01, place.m11));
  for (const ColliderPiece2D& piece : c.pieces) {
    if (piece.circle) {
      b2CircleShape shape;
      const Vec2 p = place.Apply(piece.center);
      shape.m_p.Set(p.x, p.y);
      shape.m_radius = piece.radius * stretch;
      // A zero scale (say, mid-animation) leaves no shape: not an error.
      if (!(shape.m_radius > b2_linearSlop * 0.5f) || !Finite(p)) continue;
      fd.shape = &shape;
      c.fixtures.push_back(target.body->CreateFixture(&fd));
    } else {
      b2Vec2 pts[b2_maxPolygonVertices];
      const int n = PreparePolygon(piece.points, place, pts);
      if (n == 0) continue;
      b2PolygonShape shape;
      shape.Set(pts, n);
      fd.shape = &shape;
      c.fixtures.push_back(target.body->CreateFixture(&fd));
    }
  }
  target.massDirty = true;
  // New shapes must meet sleeping bodies they overlap (Box2D wakes bodies only
  // for new solid contacts, not for sensors).
  if (target.body->GetType() == b2_dynamicBody) {
    target.body->SetAwake(true);
  } else {
    WakeAround(target.body);
  }
}

void Simulation::DestroyFixtures(ColliderRecord& c, bool keepTouching) {
  if (c.fixtures.empty()) {
    c.built = false;
    return;
  }
  WakeTouching(c.owner->body);
  keepTouching_ = keepTouching;
  for (b2Fixture* f : c.fixtures) c.owner->body->DestroyFixture(f);
  keepTouching_ = false;
  c.fixtures.clear();
  c.built = false;
  c.owner->massDirty = true;
}

void Simulation::ApplyMass(BodyRecord& rec) {
  rec.massDirty = false;
  b2Body* b = rec.body;
  if (!rec.rigid || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  float wanted = Access::Mass(*rec.rigid);
  if (wanted < 0 || !std::isfinite(wanted)) {
    Log::Error(rec.object->Path() + ": RigidBody2D: mass is " + fmt::format("{}", wanted) +
               ", expected a positive number or 0 (from density)");
    wanted = 0;
  }
  b2MassData md;
  b->GetMassData(&md);
  if (md.mass <= 0) {
    // No shape with density: Box2D 2.4 would leave the body massless, deaf to
    // gravity and forces. It weighs what it is set to, or one kilogram.
    md.mass = wanted > 0 ? wanted : 1.0f;
    md.center.SetZero();
    md.I = 0;
    b->SetMassData(&md);
    return;
  }
  if (wanted == 0) return;
  // Scale the inertia with the mass so the shape's mass distribution stays.
  const double ratio = static_cast<double>(wanted) / md.mass;
  const double centreSq = static_cast<double>(b2Dot(md.center, md.center));
  const double ownInertia = (static_cast<double>(md.I) - md.mass * centreSq) * ratio;
  md.mass = wanted;
  // Box2D requires the inertia about the centre of mass to stay positive.
  md.I = ownInertia > 1e-5 * wanted * std::max(centreSq, 1.0)
             ? static_cast<float>(ownInertia + wanted * centreSq)
             : 0.0f;
  b->SetMassData(&md);
}

// --- the step ----------------------------------------------------------------

void Simulation::SyncShapes() {
  // Resolve may create bodies (never colliders), so index the collider list.
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRecord& c = *colliders_[i];
    const Transform& t = c.object->transform();
    const std::uint64_t v = t.worldVersion();
    if (!c.dirty && v == c.seenVersion) continue;
    if (!c.dirty && OnlyMoved(c)) {
      c.seenVersion = v;  // its static body follows in Sync
      continue;
    }
    Resolve(c);
    c.seenVersion = v;
    c.seenScale = t.scaleVersion();
    c.dirty = false;
  }
  for (auto& b : bodies_)
    if (b->massDirty) ApplyMass(*b);
}

void Simulation::Sync() {
  SyncShapes();
  for (auto& b : bodies_) {
    const std::uint64_t v = b->object->transform().worldVersion();
    if (v == b->seenVersion) continue;
    PlaceBody(*b);
    b->seenVersion = v;
  }
}

void Simulation::PlaceBody(BodyRecord& rec) {
  b2Vec2 pos;
  float angle;
  // The angle of an unchanged world rotation is the one worked out last time
  // (most moving obstacles slide without turning).
  const Quat q = rec.object->transform().rotation();
  if (rec.poseKnown && std::memcmp(&q, &rec.poseRotation, sizeof q) == 0) {
    const Vec3 p = rec.object->transform().position();
    pos.Set(std::isfinite(p.x) ? p.x : 0.0f, std::isfinite(p.y) ? p.y : 0.0f);
    angle = rec.poseAngle;
  } else {
    WorldPose(*rec.object, pos, angle);
    rec.poseRotation = q;
    rec.poseAngle = angle;
    rec.poseKnown = true;
  }
  WakeTouching(rec.body);  // bodies resting on it at the old place
  rec.body->SetTransform(pos, angle);
  rec.lastPos = pos;
  rec.lastAngle = angle;
  if (rec.body->GetType() == b2_dynamicBody) {
    rec.body->SetAwake(true);
  } else {
    // Sleeping bodies ignore a shape that teleports onto them; wake them.
    // Those touching it are awake already: a move leaves the contacts as they were.
    if (rec.body->GetType() == b2_kinematicBody) rec.body->SetAwake(true);
    WakeOverlapping(rec.body);
  }
}

void Simulation::WakeTouching(b2Body* body) {
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

bool Simulation::AnySleeper() {
  if (!sleepersKnown_) {
    // Only rigid bodies can be dynamic; colliders' own bodies are static.
    anySleeper_ = false;
    for (const BodyRecord* r : MovingBodies()) {
      const b2Body* b = r->body;
      anySleeper_ =
          anySleeper_ || (b->GetType() == b2_dynamicBody && !b->IsAwake() && b->IsEnabled());
    }
    sleepersKnown_ = true;
  }
  return anySleeper_;
}

void Simulation::WakeAround(b2Body* body) {
  WakeTouching(body);
  WakeOverlapping(body);
}

void Simulation::WakeOverlapping(b2Body* body) {
  if (!body->IsEnabled() || !AnySleeper()) return;
  WakeQuery query(body);
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
      world_.QueryAABB(&query, f->GetAABB(i));
}

void Simulation::Step() {
  Sync();
  world_.Step(static_cast<float>(PhysicsSystem::kFixedStep), PhysicsSystem::kVelocityIterations,
              PhysicsSystem::kPositionIterations);
  SleepersMayHaveChanged();  // bodies fall asleep in the step
  ++steps_;
  grace_.clear();
  WriteBack();
  Dispatch();
}

const std::vector<BodyRecord*>& Simulation::MovingBodies() {
  if (!movingKnown_) {
    movingBodies_.clear();
    for (BodyRecord* r : rigidBodies_)
      if (r->body->GetType() != b2_staticBody && r->body->IsEnabled()) movingBodies_.push_back(r);
    movingKnown_ = true;
  }
  return movingBodies_;
}

void Simulation::WriteBack() {
  for (BodyRecord* rec : MovingBodies()) {
    b2Body* b = rec->body;
    if (!rec->rigid || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
    const b2Vec2 p = b->GetPosition();
    const float a = b->GetAngle();
    if (p == rec->lastPos && a == rec->lastAngle) continue;
    Transform& t = rec->object->transform();
    if (!rec->object->parent()) {
      // The common case, without the world-matrix round trips.
      if (a != rec->lastAngle) t.SetLocalRotation(Quat::FromEulerZ(a * kRadToDeg));
      t.SetLocalPosition({p.x, p.y, t.localPosition().z});
    } else if (a != rec->lastAngle) {
      t.SetPositionAndRotation({p.x, p.y, t.position().z}, Quat::FromEulerZ(a * kRadToDeg));
    } else {
      t.SetPosition({p.x, p.y, t.position().z});
    }
    rec->lastPos = p;
    rec->lastAngle = a;
    // Our own write is no move by code, for the body nor for its shapes.
    rec->seenVersion = t.worldVersion();
    for (ColliderRecord* c : rec->colliders) c->seenVersion = c->object->transform().worldVersion();
  }
}

// --- contacts ----------------------------------------------------------------

Simulation::PairKey Simulation::KeyOf(b2Contact* contact, bool& trigger) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  trigger = fa->IsSensor() || fb->IsSensor();
  const auto* a = reinterpret_cast<const ColliderRecord*>(fa->GetUserData().pointer);
  const auto* b = reinterpret_cast<const ColliderRecord*>(fb->GetUserData().pointer);
  return {std::min(a->id, b->id), std::max(a->id, b->id)};
}

// Two single-piece colliders touch through one contact at most, so only pairs
// with more pieces need counting. A contact lives within one build of both
// colliders' fixtures, so the piece counts seen at its end are those of its begin.
bool Simulation::SinglePieces(b2Contact* contact) {
  const auto* a =
      reinterpret_cast<const ColliderRecord*>(contact->GetFixtureA()->GetUserData().pointer);
  const auto* b =
      reinterpret_cast<const ColliderRecord*>(contact->GetFixtureB()->GetUserData().pointer);
  return a->fixtures.size() == 1 && b->fixtures.size() == 1;
}

int* Simulation::Touching(const PairKey& key, bool add) {
  for (auto& [k, n] : touching_)
    if (k == key) return &n;
  if (!add) return nullptr;
  touching_.push_back({key, 0});
  return &touching_.back().second;
}

void Simulation::BeginContact(b2Contact* contact) {
  bool trigger = false;
  const PairKey key = KeyOf(contact, trigger);
  // Another piece of the same two colliders touching is no new contact.
  if (!SinglePieces(contact) && ++*Touching(key, true) != 1) return;
  auto g = std::find_if(grace_.begin(), grace_.end(),
                        [&](const Grace& e) { return e.key == key && e.trigger == trigger; });
  if (g != grace_.end()) {
    grace_.erase(g);
    return;
  }
  const auto* a =
      reinterpret_cast<const ColliderRecord*>(contact->GetFixtureA()->GetUserData().pointer);
  const auto* b =
      reinterpret_cast<const ColliderRecord*>(contact->GetFixtureB()->GetUserData().pointer);
  events_.push_back({a->objectHandle, b->objectHandle, trigger});
}

void Simulation::EndContact(b2Contact* contact) {
  bool trigger = false;
  const PairKey key = KeyOf(contact, trigger);
  if (!SinglePieces(contact)) {
    int* n = Touching(key, false);
    if (!n || --*n > 0) return;
    std::erase_if(touching_, [&](const auto& e) { return e.first == key; });
  }
  if (keepTouching_) grace_.push_back({key, trigger});
}

void Simulation::Dispatch() {
  if (events_.empty()) return;
  // The storage of both lists stays for the next steps; a step that a handler
  // runs in the middle of a delivery dispatches from a list of its own.
  std::vector<Event> nested;
  std::vector<Event>& list = dispatching_.empty() ? dispatching_ : nested;
  list.swap(events_);
  for (const Event& e : list) {
    Deliver(e.a, e.b, e.trigger);
    Deliver(e.b, e.a, e.trigger);
  }
  list.clear();
}

void Simulation::Deliver(const Handle<GameObject>& receiver, const Handle<GameObject>& other,
                         bool trigger) {
  GameObject* obj = receiver.get();
  if (!obj || !other || !obj->activeInHierarchy()) return;
  // Handlers may add components or end either object; look again before each call.
  const std::size_t first = targets_.size();
  for (const auto& comp : obj->components())
    if (auto* b = comp->AsBehaviour(); b && b->IsAlive()) targets_.emplace_back(b);
  const std::size_t last = targets_.size();
  for (std::size_t i = first; i < last; ++i) {
    Behaviour* b = targets_[i].get();
    GameObject* o = other.get();
    GameObject* self = receiver.get();
    if (!b || !o || !self || !self->activeInHierarchy()) continue;
    if (trigger) {
      b->OnTriggerBegin(*o);
    } else {
      b->OnCollisionBegin(*o);
    }
  }
  targets_.resize(first);
}

}  // namespace engine::physics_detail

#ifndef __EMSCRIPTEN__
// Box2D times the parts of every step with the wall clock for a profile that
// nothing here reads (a quarter of the clock reads of a frame, and each is a
// call into the kernel's clock page): these take the place of its timer in the
// shared library, which calls them through its own symbol table. Nothing the
// step computes depends on them.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
  return 0.0f;
}
#endif
