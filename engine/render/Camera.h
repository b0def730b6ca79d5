#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

// An orthographic camera looking down -z at the xy plane. Screen pixels are those
// of the view rectangle (Input::screenWidth() x screenHeight()), origin at its
// bottom left, y up.
class Camera final : public Component {
  ENGINE_COMPONENT(Camera)

 public:
  // Half the visible height in world units.
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, orthographicSize);
    ENGINE_FIELD(v, backgroundColor);
  }

  // z of the result is the camera's z plus pixel.z (the distance in front of it).
  Vec3 ScreenToWorld(Vec3 pixel) const;
  // z of the result is world.z minus the camera's z.
  Vec3 WorldToScreen(Vec3 world) const;
  // View pixels per world unit at the current screen size.
  float PixelsPerUnit() const;
  // Half the visible width in world units.
  float HalfWidth() const;

  // The first active camera whose object is tagged "MainCamera", or null.
  static Camera* Main();
};

}  // namespace engine
