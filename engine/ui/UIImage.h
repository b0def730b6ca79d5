#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Shape.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class FillMethod : std::int32_t { None, Horizontal, Radial360 };
// Horizontal fills grow from Left or Right; radial fills start at any of the
// four and sweep clockwise or not. (Horizontal treats Top and Bottom as Left.)
enum class FillOrigin : std::int32_t { Left, Right, Top, Bottom };

template <>
const EnumNames* EnumNamesOf<FillMethod>();
template <>
const EnumNames* EnumNamesOf<FillOrigin>();

// A coloured shape stretched to its object's rect: the inline shape (its
// fields sit beside the image's own in a scene file) or a sprite asset, which
// wins when set. A fill amount below 1 draws only part of it: the triangles
// are clipped against a vertical line (horizontal) or an angular sector about
// the rect's centre (radial), both measured in the rect's own proportions, so
// that 0.5 covers half of any shape symmetric about its centre.
class UIImage final : public Component {
  ENGINE_COMPONENT(UIImage)

 public:
  Shape shape;
  AssetRef<SpriteAsset> sprite;
  FillMethod fillMethod = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;

  void VisitFields(FieldVisitor& v) override;
  bool SetAnimatedProperty(std::string_view property, std::span<const float> value) override;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; not-a-number reads as 0.
  void SetFillAmount(float amount);
  // Null goes back to the inline shape.
  void SetSprite(std::shared_ptr<SpriteAsset> asset) { sprite.Set(std::move(asset)); }
  const Shape& activeShape() const { return sprite ? sprite->shape : shape; }

  // The visible triangles in view pixels for a rect, appended to vertices and
  // indices (indices count from the start of vertices).
  void FilledTriangles(const Rect& rect, std::vector<DrawVertex>& vertices,
                       std::vector<std::uint32_t>& indices) const;

 private:
  Color color_ = Color::White();
  float fillAmount_ = 1;
  // Tessellation of the last shape drawn, in shape coordinates.
  mutable Shape cachedShape_;
  mutable bool cacheValid_ = false;
  mutable std::vector<Vec2> points_;
  mutable std::vector<std::uint32_t> triangles_;
};

}  // namespace engine
