#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class TextAlignment : std::int32_t { Left, Center, Right };

template <>
const EnumNames* EnumNamesOf<TextAlignment>();

// Text in the world, anchored at its object's position: horizontally by the
// alignment (left edge, centre or right edge), vertically at the middle of the
// block of lines. Lines are separated by '\n'.
class TextMesh final : public Component {
  ENGINE_COMPONENT(TextMesh)

 public:
  std::string text;
  float fontSize = 0.5f;  // world units of line height
  TextAlignment alignment = TextAlignment::Center;
  bool bold = true;
  std::int32_t sortingOrder = 0;

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, text);
    ENGINE_FIELD(v, fontSize);
    ::engine::Visit(v, "color", color_);
    ENGINE_FIELD(v, alignment);
    ENGINE_FIELD(v, bold);
    ENGINE_FIELD(v, sortingOrder);
  }
  bool SetAnimatedProperty(std::string_view property, std::span<const float> value) override;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  void SetText(std::string t) { text = std::move(t); }

 private:
  Color color_ = Color::White();
};

}  // namespace engine
