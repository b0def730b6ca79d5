#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

// The root of a UI tree. Its rect is the whole view; everything below is laid
// out in reference pixels, scaled so that the reference height fills the view
// (the view is always 9:16, like the default reference, so widths agree too).
class Canvas final : public Component {
  ENGINE_COMPONENT(Canvas)

 public:
  Vec2 referenceResolution{1080, 1920};
  // Canvases draw (and take presses) in ascending order; the last drawn is on top.
  std::int32_t sortingOrder = 0;

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, referenceResolution);
    ENGINE_FIELD(v, sortingOrder);
  }

  // View pixels per reference pixel for a view of the given height.
  float ScaleFactor(float viewHeight) const {
    return referenceResolution.y > 0 ? viewHeight / referenceResolution.y : 1.0f;
  }
};

}  // namespace engine
