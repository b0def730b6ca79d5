#pragma once

#include <cstdint>

#include "engine/container/RingQueue.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

// A fading ribbon behind a moving object: the object's world positions of the
// last `time` seconds of game time, drawn as a strip that narrows from `width`
// to nothing and fades from startColor to endColor as its points age. With
// fadeAlongLength it also narrows and fades along its length, head to tail
// (whichever is further on), so a long-lived trail still tapers like a streak.
class TrailRenderer final : public Component {
  ENGINE_COMPONENT(TrailRenderer)

 public:
  TrailRenderer() = default;
  // Recorded points belong to the original's path, not to a copy's.
  TrailRenderer(const TrailRenderer& o)
      : Component(o),
        width(o.width),
        startColor(o.startColor),
        endColor(o.endColor),
        emitting(o.emitting),
        fadeAlongLength(o.fadeAlongLength),
        minVertexDistance(o.minVertexDistance),
        sortingOrder(o.sortingOrder),
        time_(o.time_) {}

  float width = 0.25f;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  bool emitting = true;
  bool fadeAlongLength = false;
  float minVertexDistance = 0.05f;
  std::int32_t sortingOrder = 0;

  void VisitFields(FieldVisitor& v) override {
    ::engine::Visit(v, "time", time_);
    ENGINE_FIELD(v, width);
    ENGINE_FIELD(v, startColor);
    ENGINE_FIELD(v, endColor);
    ENGINE_FIELD(v, emitting);
    ENGINE_FIELD(v, fadeAlongLength);
    ENGINE_FIELD(v, minVertexDistance);
    ENGINE_FIELD(v, sortingOrder);
  }

  // Seconds a point lives.
  float time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  // Forgets every point (after a teleport, say).
  void Clear() {
    points_.clear();
    hasLast_ = false;
  }

  struct Point {
    Vec3 position;
    double time;  // game time it was recorded
  };
  // Oldest first.
  const RingQueue<Point>& points() const { return points_; }
  // Called once per frame by the renderer: drops expired points and, while
  // emitting, records position when it moved far enough from the last one.
  void Record(Vec3 position, double now);
  // The newest end of the strip: where the object is now.
  Vec3 head() const { return head_; }
  double headTime() const { return headTime_; }

 protected:
  void OnActivated() override;

 private:
  float time_ = 0.5f;
  RingQueue<Point> points_;
  // Where the newest point was recorded, even after it expired: an object at
  // rest adds no points, so its trail runs out.
  Vec3 last_{};
  bool hasLast_ = false;
  Vec3 head_{};
  double headTime_ = 0;
};

}  // namespace engine
