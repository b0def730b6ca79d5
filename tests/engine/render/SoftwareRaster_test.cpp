/*
 * Tests the software triangle rasteriser by drawing into a small in-memory RGBA canvas and reading
 * the bytes back. It is compared with SDL's own geometry renderer on a set of shapes, then checked
 * alone for seams, clipping, colour interpolation and extreme coordinates. The last test compares
 * translucent spans, byte for byte, with the rounding rule in Blended.
 */
#include "engine/render/SoftwareRaster.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Shape.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::RasterVertex;

// Width and height differ, so mixing them up would show in the results.
constexpr int kW = 200, kH = 160;

// An opaque black canvas: colour bytes start at 0 and every fourth byte, the alpha, at 255. A
// nonzero colour byte therefore means that something was drawn there.
struct Canvas {
  Canvas() : pixels(static_cast<std::size_t>(kW) * kH * 4, 0) {
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  }
  // The last value is the row length in bytes, four per pixel. The target points into this
  // canvas's own pixels, so the canvas must outlive its use.
  engine::RasterTarget target() { return {pixels.data(), kW, kH, kW * 4}; }
  // Gives the four bytes of a pixel without a range check; (1, 2) starts at byte (2 * 200 + 1) * 4
  // = 1604.
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * kW + x) * 4];
  }
  std::vector<std::uint8_t> pixels;
};

// Triangles of every shape kind, placed side by side in target pixels, some
// with a colour per vertex.
void Scene(std::vector<RasterVertex>& verts, std::vector<int>& idx) {
  using engine::ShapeKind;
  const ShapeKind kinds[] = {ShapeKind::Circle,   ShapeKind::Box,  ShapeKind::RoundedBox,
                             ShapeKind::Triangle, ShapeKind::Star, ShapeKind::Heart};
  for (int k = 0; k < 6; ++k) {
    engine::Shape s;
    s.kind = kinds[k];
    s.size = {50, 44};
    std::vector<engine::Vec2> pts;
    std::vector<std::uint32_t> tri;
    s.Tessellate(pts, tri);
    // Three columns and two rows: k = 4 is centred at (100, 115). Shapes of 50 by 44 in steps of
    // 65 by 75 neither touch each other nor leave the canvas.
    const float cx = 35.0f + 65.0f * static_cast<float>(k % 3),
                cy = 40.0f + 75.0f * static_cast<float>(k / 3);
    // Tessellate numbers its points from 0 for each shape, so the indices are shifted by the
    // vertices already collected.
    const int base = static_cast<int>(verts.size());
    for (engine::Vec2 p : pts) {
      // Odd shapes have a flat red of 200. Even ones vary from 50 to 150 as p.x goes from -25 to
      // 25, which exercises interpolation.
      const auto shade = static_cast<std::uint8_t>(k % 2 ? 200 : 100 + static_cast<int>(p.x * 2));
      // Shapes have y up and pixel rows run down, hence the subtraction. The fractions keep
      // straight edges off pixel centres: the box's left edge falls at 75.3, not 75.5, so no tie
      // has to be settled there.
      verts.push_back(
          {cx + p.x + 0.3f, cy - p.y + 0.2f, shade, 90, static_cast<std::uint8_t>(40 * k), 255});
    }
    for (std::uint32_t i : tri) idx.push_back(base + static_cast<int>(i));
  }
}

TEST(SoftwareRaster, AgreesWithSdlGeometryUpToEdgePixels) {
  std::vector<RasterVertex> verts;
  std::vector<int> idx;
  Scene(verts, idx);

  Canvas ours;
  engine::RasterTriangles(ours.target(), {0, 0, kW, kH}, verts.data(), idx.data(), idx.size());

  // RGBA32 names the byte order in memory on any machine, so its bytes line up with the canvas.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  std::vector<SDL_Vertex> sv;
  for (const auto& v : verts) sv.push_back({{v.x, v.y}, {v.r, v.g, v.b, v.a}, {0, 0}});
  SDL_RenderGeometry(r, nullptr, sv.data(), static_cast<int>(sv.size()), idx.data(),
                     static_cast<int>(idx.size()));
  // SDL queues render commands; without the flush the surface could be read before the triangles
  // reach it.
  SDL_RenderFlush(r);

  int covered = 0, differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* a = ours.at(x, y);
      // Rows are stepped by the surface's own pitch, which may include padding.
      const auto* b =
          static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
      if (a[0] || a[1] || a[2] || b[0] || b[1] || b[2]) ++covered;
      // A channel may differ by up to 6 for rounding in interpolation. The break counts a pixel
      // once however many channels differ.
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(a[k]) - int(b[k])) > 6) {
          ++differing;
          break;
        }
    }
  // The renderer draws into the surface, so it is destroyed first.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  // Guards against two blank images agreeing: an average of 1200 pixels for each of the six shapes
  // must be inked.
  ASSERT_GT(covered, 6 * 1200);
  // Outline pixels may fall either way; anything more is a different shape.
  EXPECT_LT(differing, covered / 20) << differing << " of " << covered;
}

TEST(SoftwareRaster, SharedEdgesAreCoveredOnceSoTranslucentShapesHaveNoSeams) {
  engine::Shape s;
  s.kind = engine::ShapeKind::Star;  // a fan: every triangle shares two edges
  s.size = {150, 150};
  std::vector<engine::Vec2> pts;
  std::vector<std::uint32_t> tri;
  s.Tessellate(pts, tri);
  std::vector<RasterVertex> verts;
  for (engine::Vec2 p : pts) verts.push_back({100.25f + p.x, 80.4f - p.y, 255, 255, 255, 128});
  // The rasteriser takes int indices while Tessellate gives unsigned ones, so they are copied
  // across.
  const std::vector<int> idx(tri.begin(), tri.end());
  Canvas c;
  engine::RasterTriangles(c.target(), {0, 0, kW, kH}, verts.data(), idx.data(), idx.size());
  int inked = 0;
  for (std::size_t i = 0; i < c.pixels.size(); i += 4) {
    if (c.pixels[i] == 0) continue;
    ++inked;
    // White at alpha 128 over black gives 255 * 128 / 255 = 128. A pixel covered by two
    // neighbouring triangles would be blended again, to about 192.
    ASSERT_EQ(c.pixels[i], 128) << "pixel " << i / 4 << " blended "
                                << (c.pixels[i] > 128 ? "twice" : "oddly");
  }
  EXPECT_GT(inked, 3000);
}

TEST(SoftwareRaster, ClipsAndInterpolatesColours) {
  // A quad across the whole canvas, red on the left and blue on the right,
  // clipped to a band in the middle.
  const std::vector<RasterVertex> verts = {{-10, -10, 255, 0, 0, 255},
                                           {210, -10, 0, 0, 255, 255},
                                           {210, 170, 0, 0, 255, 255},
                                           {-10, 170, 255, 0, 0, 255}};
  const std::vector<int> idx = {0, 1, 2, 0, 2, 3};
  Canvas c;
  // The clip is given as left, top, right and bottom, with the last two excluded: column 149 is
  // drawn and column 150 is not.
  engine::RasterTriangles(c.target(), {50, 40, 150, 120}, verts.data(), idx.data(), idx.size());
  EXPECT_EQ(c.at(49, 80)[0], 0);  // outside the clip
  EXPECT_EQ(c.at(100, 39)[2], 0);
  EXPECT_EQ(c.at(150, 80)[2], 0);
  const std::uint8_t* mid = c.at(99, 80);  // centre 99.5 of -10..210: half way
  // (99.5 + 10) / 220 is 0.498 of the way across, which leaves red at about 128 and blue at about
  // 127.
  EXPECT_NEAR(mid[0], 128, 2);
  EXPECT_NEAR(mid[2], 127, 2);
  EXPECT_GT(c.at(50, 80)[0], c.at(149, 80)[0]);
  EXPECT_LT(c.at(50, 80)[2], c.at(149, 80)[2]);
}

TEST(SoftwareRaster, ExtremeCoordinatesStayInsideTheTarget) {
  const float nan = std::nanf("");
  const std::vector<RasterVertex> verts = {
      {-1e9f, -1e9f, 0, 255, 0, 255}, {1e9f, -1e9f, 0, 255, 0, 255}, {0, 1e9f, 0, 255, 0, 200},
      {nan, 10, 255, 0, 0, 255},      {50, nan, 255, 0, 0, 255},     {60, 70, 255, 0, 0, 255}};
  // The NaN triangle comes first, so the giant one must still be drawn after it. Only the NaN
  // triangle has red, which makes red the sign that it left a mark.
  const std::vector<int> idx = {3, 4, 5, 0, 1, 2};
  Canvas c;
  engine::RasterTriangles(c.target(), {0, 0, kW, kH}, verts.data(), idx.data(), idx.size());
  // The giant triangle covers the whole canvas; the NaN one draws nothing.
  for (int y = 0; y < kH; y += 13)
    for (int x = 0; x < kW; x += 11) {
      EXPECT_EQ(c.at(x, y)[0], 0) << x << "," << y;
      // The canvas lies about half way between the alpha 255 edge and the alpha 200 corner, so
      // green comes out near 227 and 150 leaves ample room.
      EXPECT_GT(c.at(x, y)[1], 150) << x << "," << y;
    }
}

}  // namespace

namespace {

// src * a + dst * (255 - a) over 255, rounded; alpha a + dst_alpha * (255 - a) / 255.
std::uint8_t Blended(unsigned src, unsigned dst, unsigned a) {
  // Integer form of n / 255 rounded to nearest: n = 127 gives 509 / 510 = 0 and n = 128 gives 511
  // / 510 = 1. No exact half can occur because 255 is odd.
  return static_cast<std::uint8_t>((2 * (src * a + dst * (255 - a)) + 255) / 510);
}

}  // namespace

// A translucent shape in one colour (a cover, a panel) blends every pixel of
// its spans by the rule, for every alpha over every destination value and for
// spans of any length and start (the wide spans go several pixels at a time).
TEST(SoftwareRaster, OneColourTranslucentSpansBlendEveryPixelByTheRule) {
  // One row of 256 pixels holds each possible byte value once in the red channel, and again in
  // reverse in the green.
  constexpr int kSide = 256;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide) * kSide * 4);
  const engine::RasterTarget target{pixels.data(), kSide, kSide, kSide * 4};
  auto fill = [&] {
    // Every destination value in each channel, the channels apart.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kSide + x) * 4];
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(255 - x);
        p[2] = static_cast<std::uint8_t>(x ^ y);
        p[3] = static_cast<std::uint8_t>(x + y);
      }
  };
  // Returns a copy of the filled pixels, kept as the destination values from before any blending.
  const std::vector<std::uint8_t> untouched = [&] {
    fill();
    return pixels;
  }();
  const std::uint8_t r = 250, g = 7, b = 128;
  for (unsigned a = 1; a < 255; ++a) {
    // The previous alpha has already changed the pixels, so they are reset before each round.
    fill();
    // Rows of a rectangle clipped to spans of every length from 0 to 255,
    // each starting at a different column.
    const engine::RasterRect clip{0, 0, kSide, kSide};
    std::vector<RasterVertex> verts;
    std::vector<int> idx;
    for (int y = 0; y < kSide; ++y) {
      // Row 0 spans columns 0 to 254, row 10 starts at 3 and is 245 long, and row 255 is empty.
      // The right edge never passes 255, so the last column stays untouched in all rows.
      const float x0 = static_cast<float>(y % 7), x1 = x0 + static_cast<float>(kSide - 1 - y);
      const auto alpha = static_cast<std::uint8_t>(a);
      const int base = static_cast<int>(verts.size());
      verts.push_back({x0, static_cast<float>(y), r, g, b, alpha});
      verts.push_back({x1, static_cast<float>(y), r, g, b, alpha});
      verts.push_back({x1, static_cast<float>(y + 1), r, g, b, alpha});
      verts.push_back({x0, static_cast<float>(y + 1), r, g, b, alpha});
      // Two triangles per row share a diagonal, and pixels along it must still be blended just
      // once.
      for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
    }
    engine::RasterTriangles(target, clip, verts.data(), idx.data(), idx.size());
    int wrong = 0;
    // Stops after five wrong channels, so that a broken rule does not flood the log.
    for (int y = 0; y < kSide && wrong < 5; ++y) {
      const int x0 = y % 7, x1 = x0 + (kSide - 1 - y);
      for (int x = 0; x < kSide; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * kSide + x) * 4;
        const std::uint8_t* was = &untouched[at];
        const std::uint8_t* now = &pixels[at];
        const bool inside = x >= x0 && x < x1;
        // Alpha accumulates instead of mixing towards a source value: a = 128 over 255 gives 128 +
        // 127 = 255, so an opaque destination stays opaque.
        const std::uint8_t want[4] = {
            inside ? Blended(r, was[0], a) : was[0], inside ? Blended(g, was[1], a) : was[1],
            inside ? Blended(b, was[2], a) : was[2],
            inside ? static_cast<std::uint8_t>(a + Blended(0, was[3], a)) : was[3]};
        for (int c = 0; c < 4; ++c)
          if (now[c] != want[c] && ++wrong <= 5)
            ADD_FAILURE() << "alpha " << a << " at (" << x << ", " << y << ") channel " << c << ": "
                          << int(now[c]) << ", want " << int(want[c]);
      }
    }
  }
}
