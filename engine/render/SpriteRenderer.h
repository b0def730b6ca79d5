#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/render/Shape.h"
#include "engine/scene/Component.h"

namespace engine {

// A filled vector shape drawn at its object's transform by the main camera.
// The shape is either inline (its fields sit beside the renderer's own in a
// scene file) or a sprite asset, which wins when set.
class SpriteRenderer final : public Component {
  ENGINE_COMPONENT(SpriteRenderer)

 public:
  Shape shape;
  AssetRef<SpriteAsset> sprite;
  std::int32_t sortingOrder = 0;

  void VisitFields(FieldVisitor& v) override {
    shape.VisitFields(v);
    ENGINE_FIELD(v, sprite);
    ::engine::Visit(v, "color", color_);
    ENGINE_FIELD(v, sortingOrder);
  }
  bool SetAnimatedProperty(std::string_view property, std::span<const float> value) override;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Null goes back to the inline shape.
  void SetSprite(std::shared_ptr<SpriteAsset> asset) { sprite.Set(std::move(asset)); }
  // The shape drawn: the sprite's when set, else the inline one.
  const Shape& activeShape() const { return sprite ? sprite->shape : shape; }

  // Triangles of the active shape in local coordinates, re-tessellated only when
  // the shape changed.
  void Triangles(const std::vector<Vec2>*& points,
                 const std::vector<std::uint32_t>*& indices) const;

 private:
  Color color_ = Color::White();
  mutable Shape cachedShape_;
  mutable bool cacheValid_ = false;
  mutable std::vector<Vec2> points_;
  mutable std::vector<std::uint32_t> indices_;
};

// Reads "color" tracks: r, g, b and optionally a.
bool ReadAnimatedColor(std::span<const float> value, Color& out);

}  // namespace engine
