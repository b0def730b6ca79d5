#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint8_t bytes[4] = {r, g, b, a};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// x / 255, rounded, for x in [0, 255 * 255 + 255].
inline unsigned Div255(unsigned x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline void BlendPixel(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
  const unsigned inv = 255 - a;
  d[0] = static_cast<std::uint8_t>(Div255(r * a + d[0] * inv));
  d[1] = static_cast<std::uint8_t>(Div255(g * a + d[1] * inv));
  d[2] = static_cast<std::uint8_t>(Div255(b * a + d[2] * inv));
  d[3] = static_cast<std::uint8_t>(a + Div255(d[3] * inv));
}

// BlendPixel over a span of n pixels in one colour: the translucent covers
// and panels of the menus fill the view several times a frame. The alpha
// channel's a + (d * inv) / 255 is the same as (255 * a + d * inv) / 255, so
// all four channels are (k + d * inv) / 255, which fits 16-bit lanes.
inline void BlendSpan(std::uint8_t* d, int n, unsigned r, unsigned g, unsigned b, unsigned a) {
  int i = 0;
#if defined(__SSE2__)
  const unsigned inv = 255 - a;
  const __m128i k = _mm_setr_epi16(static_cast<short>(r * a), static_cast<short>(g * a),
                                   static_cast<short>(b * a), static_cast<short>(255 * a),
                                   static_cast<short>(r * a), static_cast<short>(g * a),
                                   static_cast<short>(b * a), static_cast<short>(255 * a));
  const __m128i vinv = _mm_set1_epi16(static_cast<short>(inv));
  const __m128i half = _mm_set1_epi16(128);
  const __m128i zero = _mm_setzero_si128();
  auto blend = [&](__m128i px) {  // eight channels, two pixels
    __m128i x = _mm_add_epi16(_mm_add_epi16(k, _mm_mullo_epi16(px, vinv)), half);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(d + i * 4);
    const __m128i px = _mm_loadu_si128(p);
    const __m128i lo = blend(_mm_unpacklo_epi8(px, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(px, zero));
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) BlendPixel(d + i * 4, r, g, b, a);
}

// ceil(v) as an int, saturating far outside any target (and NaN to the low
// end) instead of overflowing the conversion.
inline int Ceil(float v) {
  constexpr float kLimit = 1e7f;
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);
  if (!(v < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(std::ceil(v));
}

// One edge in a canonical direction (top to bottom, then left to right), so
// that the two triangles sharing it compute bit-identical crossings and each
// pixel along it belongs to exactly one of them.
struct Edge {
  float x0, y0, slope;
  Edge(const RasterVertex& p, const RasterVertex& q) {
    const bool swap = p.y > q.y || (p.y == q.y && p.x > q.x);
    const RasterVertex& a = swap ? q : p;
    const RasterVertex& b = swap ? p : q;
    x0 = a.x;
    y0 = a.y;
    slope = b.y != a.y ? (b.x - a.x) / (b.y - a.y) : 0.0f;
  }
  float At(float y) const { return x0 + (y - y0) * slope; }
};

void Triangle(const RasterTarget& t, const RasterRect& clip, const RasterVertex& v0,
              const RasterVertex& v1, const RasterVertex& v2) {
  const RasterVertex* a = &v0;
  const RasterVertex* b = &v1;
  const RasterVertex* c = &v2;
  if (b->y < a->y) std::swap(a, b);
  if (c->y < a->y) std::swap(a, c);
  if (c->y < b->y) std::swap(b, c);
  if (!(c->y > a->y)) return;  // no height (or NaN)

  // Rows whose pixel centres lie in [top, bottom).
  const int yBegin = std::max(clip.y0, Ceil(a->y - 0.5f));
  const int yEnd = std::min(clip.y1, Ceil(c->y - 0.5f));
  if (yBegin >= yEnd) return;

  const Edge longEdge(*a, *c), upper(*a, *b), lower(*b, *c);

  const bool uniform = v0.r == v1.r && v0.r == v2.r && v0.g == v1.g && v0.g == v2.g &&
                       v0.b == v1.b && v0.b == v2.b && v0.a == v1.a && v0.a == v2.a;
  if (uniform && v0.a == 0) return;
  // Colour planes c(x, y) = base + dx * (x - a.x) + dy * (y - a.y).
  float base[4] = {static_cast<float>(a->r), static_cast<float>(a->g), static_cast<float>(a->b),
                   static_cast<float>(a->a)};
  float dx[4] = {0, 0, 0, 0}, dy[4] = {0, 0, 0, 0};
  if (!uniform) {
    const float ex1 = b->x - a->x, ey1 = b->y - a->y, ex2 = c->x - a->x, ey2 = c->y - a->y;
    const float det = ex1 * ey2 - ex2 * ey1;
    if (std::fabs(det) > 1e-12f) {
      const float ca[4] = {base[0], base[1], base[2], base[3]};
      const float cb[4] = {float(b->r), float(b->g), float(b->b), float(b->a)};
      const float cc[4] = {float(c->r), float(c->g), float(c->b), float(c->a)};
      for (int k = 0; k < 4; ++k) {
        const float d1 = cb[k] - ca[k], d2 = cc[k] - ca[k];
        dx[k] = (d1 * ey2 - d2 * ey1) / det;
        dy[k] = (d2 * ex1 - d1 * ex2) / det;
      }
    }
  }
  // Blue first in the target: the red and blue planes trade places.
  if (t.bgra) {
    std::swap(base[0], base[2]);
    std::swap(dx[0], dx[2]);
    std::swap(dy[0], dy[2]);
  }
  const std::uint8_t first = t.bgra ? v0.b : v0.r, third = t.bgra ? v0.r : v0.b;
  const std::uint32_t solid = Pack(first, v0.g, third, 255);

  for (int y = yBegin; y < yEnd; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    const float xl = longEdge.At(yc);
    const float xs = yc < b->y ? upper.At(yc) : lower.At(yc);
    const float left = std::min(xl, xs), right = std::max(xl, xs);
    const int xBegin = std::max(clip.x0, Ceil(left - 0.5f));
    const int xEnd = std::min(clip.x1, Ceil(right - 0.5f));
    if (xBegin >= xEnd) continue;
    std::uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
    if (uniform) {
      if (v0.a == 255) {
        auto* p = reinterpret_cast<std::uint32_t*>(row) + xBegin;
        std::fill(p, p + (xEnd - xBegin), solid);
      } else {
        BlendSpan(row + xBegin * 4, xEnd - xBegin, first, v0.g, third, v0.a);
      }
      continue;
    }
    // 16.16 fixed point along the span: inside the triangle the planes stay
    // within the vertex values, so only rounding at the ends needs the clamp.
    const float fx = static_cast<float>(xBegin) + 0.5f - a->x, fy = yc - a->y;
    int ch[4], step[4];
    for (int k = 0; k < 4; ++k) {
      const float v = base[k] + dx[k] * fx + dy[k] * fy;
      ch[k] = static_cast<int>((v > 0 ? std::min(v, 255.0f) : 0.0f) * 65536.0f) + 32768;
      // A steeper step only occurs across spans of at most one pixel.
      step[k] = static_cast<int>(std::clamp(dx[k], -255.0f, 255.0f) * 65536.0f);
    }
    for (int x = xBegin; x < xEnd; ++x) {
      const unsigned va = static_cast<unsigned>(std::clamp(ch[3] >> 16, 0, 255));
      if (va != 0)
        BlendPixel(row + x * 4, static_cast<unsigned>(std::clamp(ch[0] >> 16, 0, 255)),
                   static_cast<unsigned>(std::clamp(ch[1] >> 16, 0, 255)),
                   static_cast<unsigned>(std::clamp(ch[2] >> 16, 0, 255)), va);
      for (int k = 0; k < 4; ++k) ch[k] += step[k];
    }
  }
}

RasterRect Clipped(const RasterTarget& t, RasterRect r) {
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, t.width), std::min(r.y1, t.height)};
}

}  // namespace

void RasterFill(const RasterTarget& target, RasterRect rect, std::uint8_t r, std::uint8_t g,
                std::uint8_t b, std::uint8_t a) {
  const RasterRect c = Clipped(target, rect);
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
  const std::uint32_t v = target.bgra ? Pack(b, g, r, a) : Pack(r, g, b, a);
  for (int y = c.y0; y < c.y1; ++y) {
    auto* p = reinterpret_cast<std::uint32_t*>(target.pixels +
                                               static_cast<std::ptrdiff_t>(y) * target.pitch) +
              c.x0;
    std::fill(p, p + (c.x1 - c.x0), v);
  }
}

void RasterTriangles(const RasterTarget& target, RasterRect clip, const RasterVertex* vertices,
                     const int* indices, std::size_t indexCount) {
  const RasterRect c = Clipped(target, clip);
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
  for (std::size_t i = 0; i + 2 < indexCount; i += 3)
    Triangle(target, c, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
}

void RasterMask(const RasterTarget& target, RasterRect clip, int x, int y, const std::uint8_t* mask,
                int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a) {
  if (a == 0) return;
  if (target.bgra) std::swap(r, b);
  const int x0 = std::max({clip.x0, x, 0}), x1 = std::min({clip.x1, x + width, target.width});
  const int y0 = std::max({clip.y0, y, 0}), y1 = std::min({clip.y1, y + height, target.height});
  for (int row = y0; row < y1; ++row) {
    const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(row - y) * width + (x0 - x);
    std::uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(row) * target.pitch + x0 * 4;
    for (int col = x0; col < x1; ++col, ++m, d += 4) {
      if (!*m) continue;
      // SDL's own blend of a white, colour- and alpha-modulated glyph, to the
      // bit: truncating divisions, the source multiplied by its alpha first.
      const unsigned sa = *m * a / 255u, inv = 255u - sa;
      const unsigned sr = sa < 255 ? r * sa / 255u : r, sg = sa < 255 ? g * sa / 255u : g,
                     sb = sa < 255 ? b * sa / 255u : b;
      d[0] = static_cast<std::uint8_t>(sr + inv * d[0] / 255u);
      d[1] = static_cast<std::uint8_t>(sg + inv * d[1] / 255u);
      d[2] = static_cast<std::uint8_t>(sb + inv * d[2] / 255u);
      d[3] = static_cast<std::uint8_t>(sa + inv * d[3] / 255u);
    }
  }
}

}  // namespace engine
