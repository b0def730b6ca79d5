#pragma once

#include <cmath>

#include "engine/math/Vector.h"

namespace engine {

// Rotations are unit quaternions; the game turns things about z only, but level
// text stores whole quaternions, so we keep all four components.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat Identity() { return {}; }
  static Quat FromEulerZ(float degrees) {
    const float half = degrees * 0.5f * static_cast<float>(M_PI) / 180.0f;
    return {0, 0, std::sin(half), std::cos(half)};
  }
  // Angle about z in degrees, in (-180, 180].
  float EulerZ() const {
    const float siny = 2.0f * (w * z + x * y);
    const float cosy = 1.0f - 2.0f * (y * y + z * z);
    return std::atan2(siny, cosy) * 180.0f / static_cast<float>(M_PI);
  }
  float Norm() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  // A zero quaternion normalises to the identity rather than to NaNs.
  Quat Normalized() const {
    const float n = Norm();
    if (n < 1e-12f) return Identity();
    return {x / n, y / n, z / n, w / n};
  }
  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
  constexpr Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vec3 Rotate(Vec3 v) const {
    // v' = q v q*, expanded.
    const Vec3 u{x, y, z};
    const float s = w;
    const float ud = u.x * v.x + u.y * v.y + u.z * v.z;
    const float uu = u.x * u.x + u.y * u.y + u.z * u.z;
    const Vec3 cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return u * (2.0f * ud) + v * (s * s - uu) + cross * (2.0f * s);
  }
};

}  // namespace engine
