#include "engine/render/SmoothMotion.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/RigidBody2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Closer than this is the same place (a parent's transform may round a step's
// write-back by a last bit).
constexpr float kSamePlace = 1e-5f;

bool Apart(Vec2 a, Vec2 b) {
  return std::fabs(a.x - b.x) > kSamePlace || std::fabs(a.y - b.y) > kSamePlace;
}
}  // namespace

void SmoothMotion::Observe(std::uint64_t steps) {
  const Vec3 now = transform().position();
  // A body's steps move it to where its body is; anywhere else, code put it.
  bool placedByCode = false;
  if (const auto* body = gameObject()->GetComponent<RigidBody2D>())
    if (const std::optional<Vec2> stepped = body->steppedPosition())
      placedByCode = Apart(*stepped, now.xy());
  if (steps == toStep_ && !jump_ && !placedByCode) {
    // No step since the last look: a move now is a move by code.
    if (Apart(now.xy(), to_.xy()) || now.z != to_.z) jump_ = true;
  }
  if (jump_ || placedByCode) {
    from_ = to_ = now;
    fromStep_ = toStep_ = steps;
    jump_ = false;
    return;
  }
  if (steps == toStep_) return;
  from_ = to_;
  fromStep_ = toStep_;
  to_ = now;
  toStep_ = steps;
}

Vec3 SmoothMotion::Drawn(double fraction) const {
  if (toStep_ == fromStep_) return to_;
  // Drawn one step behind the last, in step with game time: with several steps
  // between the two looks, the way between them is shared out evenly.
  const double span = static_cast<double>(toStep_ - fromStep_);
  const double u = std::clamp((span - 1.0 + fraction) / span, 0.0, 1.0);
  const auto k = static_cast<float>(u);
  return from_ + (to_ - from_) * k;
}

}  // namespace engine
