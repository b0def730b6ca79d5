/*
 * Places a block of rich text inside a rect and emits one run for each visible span. Layout works
 * in two passes, because alignment needs the block's full height and each line's width before the
 * first run can be placed. Lines break only at newlines: nothing is wrapped or cut, so a long text
 * runs past the rect.
 */
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Fonts.h"

namespace engine {

template <>
const EnumNames* EnumNamesOf<TextAnchor>() {
  static const EnumNames names{{
      {static_cast<std::int32_t>(TextAnchor::TopLeft), "TopLeft"},
      {static_cast<std::int32_t>(TextAnchor::TopCenter), "TopCenter"},
      {static_cast<std::int32_t>(TextAnchor::TopRight), "TopRight"},
      {static_cast<std::int32_t>(TextAnchor::MiddleLeft), "MiddleLeft"},
      {static_cast<std::int32_t>(TextAnchor::MiddleCenter), "MiddleCenter"},
      {static_cast<std::int32_t>(TextAnchor::MiddleRight), "MiddleRight"},
      {static_cast<std::int32_t>(TextAnchor::BottomLeft), "BottomLeft"},
      {static_cast<std::int32_t>(TextAnchor::BottomCenter), "BottomCenter"},
      {static_cast<std::int32_t>(TextAnchor::BottomRight), "BottomRight"},
      // Short names for the common cases.
      {static_cast<std::int32_t>(TextAnchor::MiddleCenter), "Center"},
      {static_cast<std::int32_t>(TextAnchor::MiddleLeft), "Left"},
      {static_cast<std::int32_t>(TextAnchor::MiddleRight), "Right"},
  }};
  return &names;
}

bool UIText::SetAnimatedProperty(std::string_view property, std::span<const float> value) {
  // Fewer than three values are refused and change nothing; exactly three keep the current alpha.
  if (property != "color" || value.size() < 3) return false;
  color_ = {value[0], value[1], value[2], value.size() >= 4 ? value[3] : color_.a};
  return true;
}

void UIText::Layout(const Rect& rect, float pixelScale, Fonts& fonts,
                    std::vector<DrawList::Text>& out) const {
  const TextStyle base{bold, color_, fontSize};
  const std::vector<TextLine> lines = ParseRichText(text, base, richText);
  // Used for measuring and for the runs alike, so both agree on the size. Size 32 at scale 0.5
  // gives 16, and a size that rounds to 0 becomes 1.
  auto pixels = [&](float refSize) {
    return std::max(1, static_cast<int>(std::lround(refSize * pixelScale)));
  };

  struct MeasuredSpan {
    float width, ascent, descent;
  };
  struct MeasuredLine {
    float width = 0, height = 0, ascent = 0;
    std::vector<MeasuredSpan> spans;
  };
  std::vector<MeasuredLine> measured(lines.size());
  float blockHeight = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    MeasuredLine& m = measured[i];
    float descent = 0;
    if (lines[i].empty()) {
      // An empty line still takes the height of the base style.
      const TextMetrics tm = fonts.Measure("", pixels(base.size), base.bold);
      m.ascent = tm.ascent;
      descent = tm.height - tm.ascent;
    }
    for (const TextSpan& span : lines[i]) {
      const TextMetrics tm = fonts.Measure(span.text, pixels(span.style.size), span.style.bold);
      m.spans.push_back({tm.width, tm.ascent, tm.height - tm.ascent});
      m.width += tm.width;
      m.ascent = std::max(m.ascent, tm.ascent);
      descent = std::max(descent, tm.height - tm.ascent);
    }
    // Line box: the tallest part above the baseline plus the deepest below it.
    m.height = m.ascent + descent;
    blockHeight += m.height;
  }

  // The value counts through a grid of three columns: 5 gives column 2 and row 1, the right end of
  // the middle row. A value outside 0 to 8 falls back to the centre.
  const int a = static_cast<int>(alignment);
  const int column = (a >= 0 && a < 9) ? a % 3 : 1;
  const int row = (a >= 0 && a < 9) ? a / 3 : 1;
  // y grows upwards. For a rect from 100 to 160 and a block 40 high, top is 160, 150 or 140 for
  // rows 0, 1 and 2.
  float top = row == 0   ? rect.top()
              : row == 1 ? rect.center().y + blockHeight * 0.5f
                         : rect.y + blockHeight;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MeasuredLine& m = measured[i];
    // Worked out per line, so each line is aligned by its own width.
    float x = column == 0   ? rect.x
              : column == 1 ? rect.center().x - m.width * 0.5f
                            : rect.right() - m.width;
    for (std::size_t k = 0; k < lines[i].size(); ++k) {
      const TextSpan& span = lines[i][k];
      const float width = m.spans[k].width;
      if (span.style.color.a > 0) {
        // With a line ascent of 24, a span of ascent 12 starts 12 below top, which puts both on
        // one baseline.
        DrawList::Text t;
        // Whole pixels keep glyphs crisp; spans are lowered to the line's baseline.
        t.topLeft = {std::round(x), std::round(top - (m.ascent - m.spans[k].ascent))};
        t.run.text = span.text;
        t.run.pixelSize = pixels(span.style.size);
        t.run.bold = span.style.bold;
        t.run.color = span.style.color;
        out.push_back(std::move(t));
      }
      // Transparent spans advance too and leave a gap. x itself stays unrounded, so rounding
      // errors do not add up along the line.
      x += width;
    }
    top -= m.height;
  }
}

}  // namespace engine
