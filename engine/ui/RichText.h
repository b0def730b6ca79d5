#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct TextStyle {
  bool bold = true;
  Color color;
  float size = 32;  // reference pixels

  constexpr bool operator==(const TextStyle&) const = default;
};

struct TextSpan {
  std::string text;
  TextStyle style;

  bool operator==(const TextSpan&) const = default;
};

// One line of text as runs of equal style; an empty line has no spans.
using TextLine = std::vector<TextSpan>;

// Splits text into lines (on '\n') and styled spans. With rich set, the tags
// <b>, <color=#RRGGBB> or <color=#RRGGBBAA>, and <size=N> (N reference pixels,
// N > 0) apply until their matching </b>, </color>, </size>, and may nest. A
// tag's colour replaces the base colour, its alpha multiplied by the base
// alpha so that fading a text fades its coloured words too. Tags that are
// unknown, malformed or without a partner are kept as literal text.
std::vector<TextLine> ParseRichText(std::string_view text, const TextStyle& base, bool rich);

}  // namespace engine
