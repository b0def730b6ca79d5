#pragma once

#include <algorithm>

namespace engine {

// Window sizes and places in the display's points (a high-DPI display has more
// pixels than points; SDL places and sizes windows in points).
struct WindowSize {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const WindowSize&) const = default;
};

// Room a window's frame and title bar take beside the size asked for (the
// window manager tells only once the window is up).
inline constexpr int kWindowFrameAllowance = 48;
// The smallest window: ten pixels a unit of the 9:16 view.
inline constexpr WindowSize kMinimumWindow{90, 160};

// wanted when it fits into room; else the largest size of wanted's shape that
// does (so a 9:16 window stays 9:16), and never smaller than kMinimumWindow.
constexpr WindowSize FitWindow(WindowSize wanted, WindowSize room) {
  if (wanted.width <= 0 || wanted.height <= 0) return kMinimumWindow;
  if (wanted.width <= room.width && wanted.height <= room.height) return wanted;
  // The tighter side decides; the other follows by the same ratio (integers,
  // so 540x960 into 720 rows gives 405x720 exactly).
  WindowSize out;
  if (static_cast<long long>(room.height) * wanted.width <=
      static_cast<long long>(room.width) * wanted.height) {
    out.height = room.height;
    out.width =
        static_cast<int>(static_cast<long long>(room.height) * wanted.width / wanted.height);
  } else {
    out.width = room.width;
    out.height =
        static_cast<int>(static_cast<long long>(room.width) * wanted.height / wanted.width);
  }
  return {std::max(out.width, kMinimumWindow.width), std::max(out.height, kMinimumWindow.height)};
}

// A point of the window (points, from its top left) in the pixels it is drawn
// with: the same on most displays, twice as many at a scale of 2.
struct PixelScale {
  float x = 1, y = 1;
  static constexpr PixelScale Of(WindowSize points, WindowSize pixels) {
    if (points.width <= 0 || points.height <= 0) return {};
    return {static_cast<float>(pixels.width) / static_cast<float>(points.width),
            static_cast<float>(pixels.height) / static_cast<float>(points.height)};
  }
};

}  // namespace engine
