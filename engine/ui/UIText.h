#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

namespace engine {

class Fonts;

enum class TextAnchor : std::int32_t {
  TopLeft,
  TopCenter,
  TopRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  BottomLeft,
  BottomCenter,
  BottomRight,
};

template <>
const EnumNames* EnumNamesOf<TextAnchor>();

// Text laid out in its object's rect: lines on '\n', each aligned on its own,
// the block aligned vertically; spans of one line share a baseline. No
// wrapping: a line longer than the rect overflows it.
class UIText final : public Component {
  ENGINE_COMPONENT(UIText)

 public:
  std::string text;
  float fontSize = 40;  // reference pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = true;

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, text);
    ENGINE_FIELD(v, fontSize);
    ::engine::Visit(v, "color", color_);
    ENGINE_FIELD(v, alignment);
    ENGINE_FIELD(v, richText);
    ENGINE_FIELD(v, bold);
  }
  bool SetAnimatedProperty(std::string_view property, std::span<const float> value) override;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  // The text's runs for a rect; pixelScale is view pixels per reference pixel.
  // Positions are view pixels (top-left corners of each run's line box).
  void Layout(const Rect& rect, float pixelScale, Fonts& fonts,
              std::vector<DrawList::Text>& out) const;

 private:
  Color color_ = Color::White();
};

}  // namespace engine
