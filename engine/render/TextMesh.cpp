/*
 * Supplies the names of the text alignments and lets animation drive the text's colour through the
 * same reader as sprites.
 */
#include "engine/render/TextMesh.h"

#include "engine/render/SpriteRenderer.h"

namespace engine {

template <>
const EnumNames* EnumNamesOf<TextAlignment>() {
  static const EnumNames names{{{static_cast<std::int32_t>(TextAlignment::Left), "Left"},
                                {static_cast<std::int32_t>(TextAlignment::Center), "Center"},
                                {static_cast<std::int32_t>(TextAlignment::Right), "Right"}}};
  return &names;
}

bool TextMesh::SetAnimatedProperty(std::string_view property, std::span<const float> value) {
  // A track with fewer than three values returns false and leaves color_ unchanged.
  if (property == "color") return ReadAnimatedColor(value, color_);
  return false;
}

}  // namespace engine
