#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/System.h"
#include "engine/math/Vector.h"

namespace engine {

namespace physics_detail {
struct Access;
class Simulation;
}  // namespace physics_detail

class World;

// The 2D physics world. Each frame it runs fixed steps of kFixedStep seconds from
// an accumulator of game time. Around every step:
//   1. objects moved by code since the last step move their bodies (and static
//      colliders follow their objects);
//   2. the step;
//   3. dynamic and kinematic bodies move their objects;
//   4. contacts that began during the step go to the behaviours of both
//      colliders' objects (the event queue pattern: the step only records them).
// The same inputs always give the same results.
class PhysicsSystem final : public System {
 public:
  static constexpr double kFixedStep = 0.02;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void OnPhysics(Engine& engine, double gameDeltaTime) override;

  Vec2 gravity() const;
  void SetGravity(Vec2 gravity);
  // Fixed steps run so far.
  std::uint64_t stepCount() const;
  // How far game time has run past the last step, in steps (0 to 1): what
  // drawing interpolates by (SmoothMotion).
  double stepFraction() const;
  // Bodies in the physics world, the implicit static ones of colliders included.
  std::size_t bodyCount() const;

  // Takes in the physics components of a world that were attached before this
  // system existed; OnPhysics does this by itself the first time it runs.
  void Adopt(World& world);
  // One fixed step with everything around it (benchmarks and tools; the frame
  // loop calls it through OnPhysics).
  void Step();
  // Brings bodies and shapes up to date with components and transforms now
  // rather than at the next step.
  void Sync();

 private:
  friend struct physics_detail::Access;
  std::unique_ptr<physics_detail::Simulation> sim_;
  bool adopted_ = false;
};

}  // namespace engine
