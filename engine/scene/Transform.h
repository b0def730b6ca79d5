#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;

// An affine placement: 3x3 linear part (rotation times scale) and a translation.
struct Affine {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 t;

  static Affine FromTRS(Vec3 pos, Quat rot, Vec3 scale);
  Affine operator*(const Affine& o) const;
  Vec3 Apply(Vec3 p) const;
  Affine Inverse() const;
};

// Placement of a scene object relative to its parent. World values are cached and
// recomputed on demand after this object or an ancestor moved.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);

  Vec3 position() const {
    if (posDirty_) ComputePosition();
    return world_.t;
  }
  Quat rotation() const { return rotDirty_ ? ComputeRotation() : worldRot_; }
  Vec3 lossyScale() const { return scaleDirty_ ? ComputeScale() : worldScale_; }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetPositionAndRotation(Vec3 p, Quat q);
  // Rotates by the given angle about z, in world space.
  void RotateZ(float degrees);

  const Affine& worldMatrix() const {
    if (posDirty_ || linearDirty_) ComputeWorld();
    return world_;
  }
  Vec3 TransformPoint(Vec3 p) const { return worldMatrix().Apply(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldMatrix().Inverse().Apply(p); }

  // Bumped whenever the world placement of this object may have changed; lets
  // physics skip bodies whose objects did not move.
  std::uint64_t worldVersion() const { return worldVersion_; }
  // Bumped whenever the world scale of this object may have changed.
  std::uint64_t scaleVersion() const { return scaleVersion_; }

  GameObject* gameObject() const { return owner_; }

 private:
  friend class GameObject;
  friend class World;
  // After any change of the local values (a copy, a new parent).
  void MarkDirty();
  // After a move of this object: the world matrix and version change below it,
  // the world rotation and scale only when asked.
  void MarkMoved(bool rotation, bool scale);
  void ComputeWorld() const;
  void ComputePosition() const;
  Quat ComputeRotation() const;
  Vec3 ComputeScale() const;
  // After the parent link changed without a move (a destroyed object leaving
  // its parent): rotation and scale follow the new chain, as they always did.
  void ForgetChainValues();
  Affine ParentWorld() const;
  Quat ParentRotation() const;

  GameObject* owner_;
  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  // World values, each recomputed on first use after a move of this object
  // or an ancestor, in the same arithmetic as without the cache. A move leaves
  // the linear part of the world matrix (rotation and scale) as it was.
  mutable Affine world_{};
  mutable Affine local_{};  // FromTRS of the local values; its t is not kept up
  mutable Quat worldRot_{};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool posDirty_ = true;     // world_.t
  mutable bool linearDirty_ = true;  // world_.m
  mutable bool localDirty_ = true;   // local_.m
  mutable bool rotDirty_ = true;
  mutable bool scaleDirty_ = true;
  std::uint64_t worldVersion_ = 1;
  std::uint64_t scaleVersion_ = 1;
};

}  // namespace engine
