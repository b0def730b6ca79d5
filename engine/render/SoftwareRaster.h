#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// A span rasteriser for the offscreen target: fills triangles straight into
// RGBA memory. SDL's own software triangles pay a bounding-box scan and a
// temporary surface per triangle, several times the cost of our small fans;
// this keeps a headless frame (screenshots, tests) cheap. Same conventions as
// SDL_RenderGeometry: pixel centres are sampled, colours interpolated across a
// triangle, "blend" compositing (src * a + dst * (1 - a)).
struct RasterTarget {
  std::uint8_t* pixels = nullptr;  // bytes R, G, B, A per pixel (B, G, R, A with bgra)
  int width = 0;
  int height = 0;
  int pitch = 0;      // bytes per row
  bool bgra = false;  // a window's framebuffer, blue first
};

struct RasterRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half open: [x0, x1) x [y0, y1)
};

struct RasterVertex {
  float x = 0, y = 0;  // target pixels, y down
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Overwrites the rectangle (clipped to the target) with one colour.
void RasterFill(const RasterTarget& target, RasterRect rect, std::uint8_t r, std::uint8_t g,
                std::uint8_t b, std::uint8_t a);

// Blends triangles (every three indices into vertices) into the target, inside
// clip. Triangles sharing an edge cover each pixel along it exactly once, so
// translucent shapes show no seams.
void RasterTriangles(const RasterTarget& target, RasterRect clip, const RasterVertex* vertices,
                     const int* indices, std::size_t indexCount);

// Blends a coverage mask (one byte a pixel, 255 covered) in one colour into the
// target with its top left at (x, y), inside clip: a line of text, with the
// same pixels as SDL's software copy of a white text texture tinted by colour
// and alpha modulation.
void RasterMask(const RasterTarget& target, RasterRect clip, int x, int y, const std::uint8_t* mask,
                int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a);

}  // namespace engine
