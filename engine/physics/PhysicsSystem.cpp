/*
 * Turns uneven frame times into whole physics steps and hands the rest of the work to the
 * Simulation it owns. OnPhysics first takes in components attached earlier, then adds the frame's
 * time to the simulation's accumulator and steps until less than one step is left. That remainder
 * carries over to the next frame and is what stepFraction reports. Step and Sync called directly
 * leave the accumulator alone.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

PhysicsSystem::PhysicsSystem() : sim_(std::make_unique<physics_detail::Simulation>()) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::OnPhysics(Engine& engine, double gameDeltaTime) {
  if (!adopted_) Adopt(engine.world());
  if (!(gameDeltaTime > 0) || !std::isfinite(gameDeltaTime)) return;
  // Frame times are floats: 0.02f is a hair under 0.02, and sums of 1/60 drift.
  // A remainder within kSlack of a whole step counts as one.
  constexpr double kSlack = 1e-6;
  double& acc = sim_->accumulator;
  acc += gameDeltaTime;
  // Starting from zero, a 0.05 s frame runs two steps and keeps 0.01 s.
  while (acc + kSlack >= kFixedStep) {
    acc -= kFixedStep;
    sim_->Step();
  }
  // The slack can start a step a hair early, which leaves a tiny negative remainder.
  if (acc < 0) acc = 0;
}

void PhysicsSystem::Adopt(World& world) {
  adopted_ = true;
  // AddBody and AddCollider return the existing record of a linked component, so nothing is added
  // twice.
  for (std::size_t i = 0; i < world.components().size(); ++i) {
    Component* c = world.components()[i];
    if (!c->IsAlive() || !c->gameObject()) continue;
    if (auto* rb = ComponentAs<RigidBody2D>(c)) {
      sim_->AddBody(*rb);
    } else if (auto* col = ComponentAs<Collider2D>(c)) {
      sim_->AddCollider(*col);
    }
  }
}

Vec2 PhysicsSystem::gravity() const {
  const b2Vec2 g = sim_->world().GetGravity();
  return {g.x, g.y};
}

void PhysicsSystem::SetGravity(Vec2 gravity) {
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) return;
  sim_->world().SetGravity(b2Vec2(gravity.x, gravity.y));
}

std::uint64_t PhysicsSystem::stepCount() const {
  return sim_->steps();
}

double PhysicsSystem::stepFraction() const {
  return std::clamp(sim_->accumulator / kFixedStep, 0.0, 1.0);
}

std::size_t PhysicsSystem::bodyCount() const {
  return sim_->bodyCount();
}

void PhysicsSystem::Step() {
  sim_->Step();
}

void PhysicsSystem::Sync() {
  sim_->Sync();
}

}  // namespace engine
