#pragma once

#include <optional>

#include "engine/math/Vector.h"

namespace engine {

// The portrait view: a 9:16 rectangle centred in whatever the window or
// offscreen target is, with black bars on the remaining sides.
struct ViewRect {
  int x = 0;  // left edge in target pixels (from the target's left)
  int y = 0;  // top edge in target pixels (from the target's top)
  int width = 0;
  int height = 0;

  constexpr bool operator==(const ViewRect&) const = default;
  constexpr bool Contains(float px, float py) const {
    return px >= static_cast<float>(x) && py >= static_cast<float>(y) &&
           px < static_cast<float>(x + width) && py < static_cast<float>(y + height);
  }
};

inline constexpr int kViewAspectWidth = 9;
inline constexpr int kViewAspectHeight = 16;

// The largest 9:16 rectangle that fits targetWidth x targetHeight, centred.
constexpr ViewRect LetterboxView(int targetWidth, int targetHeight) {
  if (targetWidth <= 0 || targetHeight <= 0) return {0, 0, 0, 0};
  ViewRect v;
  // Compare w/h with 9/16 in integers to avoid rounding at the exact ratio.
  if (static_cast<long long>(targetWidth) * kViewAspectHeight >
      static_cast<long long>(targetHeight) * kViewAspectWidth) {
    v.height = targetHeight;
    v.width = static_cast<int>(
        (static_cast<long long>(targetHeight) * kViewAspectWidth * 2 + kViewAspectHeight) /
        (2 * kViewAspectHeight));
  } else {
    v.width = targetWidth;
    v.height = static_cast<int>(
        (static_cast<long long>(targetWidth) * kViewAspectHeight * 2 + kViewAspectWidth) /
        (2 * kViewAspectWidth));
    if (v.height > targetHeight) v.height = targetHeight;
  }
  if (v.width < 1) v.width = 1;
  if (v.height < 1) v.height = 1;
  v.x = (targetWidth - v.width) / 2;
  v.y = (targetHeight - v.height) / 2;
  return v;
}

// A point of the target (pixels from its top left, y down) in view pixels (from
// the view's bottom left, y up); nothing when it lies on a bar.
inline std::optional<Vec2> TargetToView(const ViewRect& view, float tx, float ty) {
  if (!view.Contains(tx, ty)) return std::nullopt;
  return Vec2{tx - static_cast<float>(view.x), static_cast<float>(view.y + view.height) - ty};
}

}  // namespace engine
