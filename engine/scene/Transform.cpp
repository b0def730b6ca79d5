/*
 * Keeps each object's placement relative to its parent and derives world values from it on demand.
 * Setters store a local value and MarkMoved spreads dirty flags down through the children; getters
 * then pull fresh values up through the parents. Position comes from the matrix chain, while world
 * rotation and scale have chains of their own, so each can be recomputed without the others.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"

namespace engine {

// The columns of the linear part are the rotated axes, each stretched by its scale. With no
// rotation, scale (2, 3, 1) and position (5, 0, 0), the point (1, 1, 0) lands on (7, 3, 0).
Affine Affine::FromTRS(Vec3 pos, Quat rot, Vec3 scale) {
  Affine a;
  const Vec3 ax = rot.Rotate({1, 0, 0}) * scale.x;
  const Vec3 ay = rot.Rotate({0, 1, 0}) * scale.y;
  const Vec3 az = rot.Rotate({0, 0, 1}) * scale.z;
  a.m[0][0] = ax.x;
  a.m[1][0] = ax.y;
  a.m[2][0] = ax.z;
  a.m[0][1] = ay.x;
  a.m[1][1] = ay.y;
  a.m[2][1] = ay.z;
  a.m[0][2] = az.x;
  a.m[1][2] = az.y;
  a.m[2][2] = az.z;
  a.t = pos;
  return a;
}

// The right operand acts first: (a * b).Apply(p) equals a.Apply(b.Apply(p)) up to rounding. That
// is why world matrices are written parent * local.
Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  r.t = Apply(o.t);
  return r;
}

Vec3 Affine::Apply(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x,
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
}

// Divides the transposed cofactors by the determinant, then sends the negated translation through
// the result. For scale 2 and t = (4, 0, 0), det is 8, the diagonal becomes 0.5 and the new t is
// (-2, 0, 0), which takes (4, 0, 0) back to the origin.
Affine Affine::Inverse() const {
  Affine r;
  const float a = m[0][0], b = m[0][1], c = m[0][2];
  const float d = m[1][0], e = m[1][1], f = m[1][2];
  const float g = m[2][0], h = m[2][1], i = m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  // A zero scale has no inverse; treat it as the identity rather than dividing by zero.
  if (det == 0.0f) {
    r.t = -t;
    return r;
  }
  const float inv = 1.0f / det;
  r.m[0][0] = A * inv;
  r.m[0][1] = -(b * i - c * h) * inv;
  r.m[0][2] = (b * f - c * e) * inv;
  r.m[1][0] = B * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[1][2] = -(a * f - c * d) * inv;
  r.m[2][0] = C * inv;
  r.m[2][1] = -(a * h - b * g) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  const Vec3 nt = -t;
  r.t = {r.m[0][0] * nt.x + r.m[0][1] * nt.y + r.m[0][2] * nt.z,
         r.m[1][0] * nt.x + r.m[1][1] * nt.y + r.m[1][2] * nt.z,
         r.m[2][0] * nt.x + r.m[2][1] * nt.y + r.m[2][2] * nt.z};
  return r;
}

void Transform::MarkDirty() {
  localDirty_ = true;
  MarkMoved(true, true);
}

// Flags are combined with the old ones, so a pure move cannot hide a rotation still waiting to be
// computed. The walk doesn't stop at children that are already dirty, because the versions must
// rise with each change.
void Transform::MarkMoved(bool rotation, bool scale) {
  posDirty_ = true;
  linearDirty_ = linearDirty_ || rotation || scale;
  rotDirty_ = rotDirty_ || rotation;
  scaleDirty_ = scaleDirty_ || scale;
  ++worldVersion_;
  if (scale) ++scaleVersion_;
  for (GameObject* child : owner_->children()) child->transform().MarkMoved(rotation, scale);
}

void Transform::ForgetChainValues() {
  // The matrix flags and both versions stay as they are, so worldMatrix() keeps its cached value.
  rotDirty_ = true;
  scaleDirty_ = true;
  for (GameObject* child : owner_->children()) child->transform().ForgetChainValues();
}

void Transform::SetLocalPosition(Vec3 p) {
  // localDirty_ is not set, as local_.m doesn't depend on the position.
  localPos_ = p;
  MarkMoved(false, false);
}
void Transform::SetLocalRotation(Quat q) {
  localRot_ = q.Normalized();
  localDirty_ = true;
  MarkMoved(true, false);
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  localDirty_ = true;
  MarkMoved(false, true);
}

Affine Transform::ParentWorld() const {
  GameObject* p = owner_->parent();
  return p ? p->transform().worldMatrix() : Affine{};
}

Quat Transform::ParentRotation() const {
  GameObject* p = owner_->parent();
  return p ? p->transform().rotation() : Quat{};
}

void Transform::ComputeWorld() const {
  // After a pure move only the translation is stale, which saves the full matrix product.
  if (!linearDirty_) {
    ComputePosition();
    return;
  }
  // The local matrix's linear part depends on rotation and scale alone.
  if (localDirty_) {
    local_ = Affine::FromTRS(localPos_, localRot_, localScale_);
    localDirty_ = false;
  }
  // Must come before the product: after a pure move local_ is not rebuilt, so its t may be old.
  local_.t = localPos_;
  GameObject* p = owner_->parent();
  world_ = p ? p->transform().worldMatrix() * local_ : local_;
  linearDirty_ = false;
  posDirty_ = false;
}

void Transform::ComputePosition() const {
  // The translation of parent * local, as the whole product gives it.
  GameObject* p = owner_->parent();
  world_.t = p ? p->transform().worldMatrix().Apply(localPos_) : localPos_;
  // linearDirty_ is left alone. When position() comes here with a stale linear part, worldMatrix()
  // still sees that flag later and does the full work.
  posDirty_ = false;
}

Quat Transform::ComputeRotation() const {
  GameObject* p = owner_->parent();
  worldRot_ = p ? (p->transform().rotation() * localRot_).Normalized() : localRot_;
  rotDirty_ = false;
  return worldRot_;
}

Vec3 Transform::ComputeScale() const {
  GameObject* p = owner_->parent();
  // Multiplies component by component, ignoring rotation: a parent of (2, 1, 1) and a child of (3,
  // 1, 1) give (6, 1, 1).
  worldScale_ = p ? Vec3::Scale(p->transform().lossyScale(), localScale_) : localScale_;
  scaleDirty_ = false;
  return worldScale_;
}

void Transform::SetPosition(Vec3 p) {
  GameObject* parent = owner_->parent();
  // Brings the world point into the parent's space. Under a parent at (5, 0, 0) with scale 2, the
  // world point (9, 0, 0) becomes local (2, 0, 0).
  localPos_ = parent ? parent->transform().worldMatrix().Inverse().Apply(p) : p;
  MarkMoved(false, false);
}

void Transform::SetRotation(Quat q) {
  // World rotation is parent * local, so the parent's inverse goes on the left to solve for local.
  localRot_ = (ParentRotation().Inverse() * q.Normalized()).Normalized();
  localDirty_ = true;
  MarkMoved(true, false);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetRotation(q);
  SetPosition(p);
}

void Transform::RotateZ(float degrees) {
  // Multiplying on the left turns about the world's z axis; on the right it would be the object's
  // own.
  SetRotation(Quat::FromEulerZ(degrees) * rotation());
}

}  // namespace engine
