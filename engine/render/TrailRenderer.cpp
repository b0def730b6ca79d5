#include "engine/render/TrailRenderer.h"

#include "engine/scene/Transform.h"

namespace engine {

void TrailRenderer::OnActivated() {
  // Reappearing somewhere else should not draw a streak from where it vanished.
  Clear();
  head_ = transform().position();
}

void TrailRenderer::Record(Vec3 position, double now) {
  head_ = position;
  headTime_ = now;
  while (!points_.empty() && now - points_.front().time > static_cast<double>(time_))
    points_.pop_front();
  if (!emitting || time_ <= 0) return;
  if (hasLast_ && (position - last_).Length() < minVertexDistance) return;
  points_.push_back({position, now});
  last_ = position;
  hasLast_ = true;
}

}  // namespace engine
