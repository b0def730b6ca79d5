/*
 * Builds one opaque sheet of thumbnails. The largest shrunken width and height set the cell size
 * for the whole grid; frames are then averaged into the top left of their cells, so smaller ones
 * leave the gutter shade around them.
 */
#include "engine/render/ContactSheet.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kGutter = 4;
constexpr std::uint8_t kGutterShade = 24;
}  // namespace

Image ContactSheet(const std::vector<Image>& frames, int columns, int shrink) {
  Image sheet;
  // The image returned here has zero width and height, which WritePng refuses.
  if (frames.empty() || columns <= 0 || shrink <= 0) return sheet;
  int cellW = 0, cellH = 0;
  for (const Image& f : frames) {
    // Integer division drops an incomplete block at the right or bottom edge: 101 pixels shrunk by
    // 2 give 50.
    cellW = std::max(cellW, f.width / shrink);
    cellH = std::max(cellH, f.height / shrink);
  }
  const int count = static_cast<int>(frames.size());
  const int cols = std::min(columns, count);
  // Rounds up: 7 frames in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (count + cols - 1) / cols;
  sheet.width = kGutter + cols * (cellW + kGutter);
  sheet.height = kGutter + rows * (cellH + kGutter);
  sheet.rgba.assign(
      static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4,
      kGutterShade);
  // The fill above also wrote the shade into alpha, so every fourth byte is made opaque.
  for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
  for (int n = 0; n < count; ++n) {
    const Image& f = frames[static_cast<std::size_t>(n)];
    const int ox = kGutter + (n % cols) * (cellW + kGutter);
    const int oy = kGutter + (n / cols) * (cellH + kGutter);
    for (int y = 0; y < f.height / shrink; ++y)
      for (int x = 0; x < f.width / shrink; ++x) {
        unsigned sum[4] = {0, 0, 0, 0};
        for (int dy = 0; dy < shrink; ++dy)
          for (int dx = 0; dx < shrink; ++dx) {
            const auto p = f.At(x * shrink + dx, y * shrink + dy);
            for (int c = 0; c < 4; ++c) sum[c] += p[static_cast<std::size_t>(c)];
          }
        const std::size_t at =
            (static_cast<std::size_t>(oy + y) * static_cast<std::size_t>(sheet.width) +
             static_cast<std::size_t>(ox + x)) *
            4;
        const unsigned area = static_cast<unsigned>(shrink * shrink);
        for (int c = 0; c < 3; ++c)
          sheet.rgba[at + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(sum[c] / area);
        sheet.rgba[at + 3] = 255;
      }
  }
  return sheet;
}

}  // namespace engine
