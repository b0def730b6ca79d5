/*
 * Splits an outline into convex, counter-clockwise polygons with a bounded number of corners. The
 * outline is copied, cleaned, checked for crossings and area, and turned counter-clockwise; the
 * later steps depend on all of that. A convex outline goes on whole, while a concave one is cut
 * into triangles by EarClip and merged again through Join. These steps work on lists of indices
 * into the cleaned points, so the points must not change once the lists exist. At the end, lists
 * over the limit are cut into fans and the indices become points.
 */
#include "engine/physics/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
// Twice the signed area of triangle abc: positive when a, b, c turn left, 0 when they lie on one
// line. (0, 0), (1, 0), (0, 1) gives 1.
float Orient(Vec2 a, Vec2 b, Vec2 c) {
  return Cross(b - a, c - a);
}

// A box test alone does not put p on the segment; callers first make sure that Orient is 0.
bool WithinBox(Vec2 a, Vec2 b, Vec2 p) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// Whether segments ab and cd share any point, touching included.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const float d1 = Orient(c, d, a), d2 = Orient(c, d, b);
  const float d3 = Orient(a, b, c), d4 = Orient(a, b, d);
  // A proper crossing: each segment has its ends strictly on opposite sides of the other. Touching
  // ends and overlapping collinear segments give a 0 and are left to the tests below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  return (d1 == 0 && WithinBox(c, d, a)) || (d2 == 0 && WithinBox(c, d, b)) ||
         (d3 == 0 && WithinBox(a, b, c)) || (d4 == 0 && WithinBox(a, b, d));
}

// Drops repeated points and points on a straight run; true when at least three
// remain.
bool Clean(std::vector<Vec2>& pts, float extent) {
  // Scaled by the outline's size, so an outline 10 units wide merges points up to about 0.0001
  // apart.
  const float dupTol = extent * 1e-5f;
  // Sine of the turn below which a point counts as lying on a straight edge.
  constexpr float kStraight = 1e-5f;
  bool changed = true;
  // Removing a point gives its neighbours new edges that may now be straight, so passes repeat
  // until one removes nothing.
  while (changed && pts.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      const std::size_t n = pts.size();
      const Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
      const Vec2 e0 = cur - prev, e1 = next - cur;
      const float l0 = e0.Length(), l1 = e1.Length();
      // A repeat is judged by the distance to the previous point. A point too close to its
      // successor skips the straight test, because so short an edge has no reliable direction; the
      // successor is dropped on its own turn and this point is judged again in the next pass.
      const bool repeated = l0 <= dupTol;
      // Also a spike that doubles back: it encloses nothing.
      const bool straight =
          !repeated && l1 > dupTol && std::fabs(Cross(e0, e1)) <= kStraight * l0 * l1;
      if (repeated || straight) {
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        // Stays on the same index after the erase. At i = 0 the unsigned value wraps and ++i
        // brings it back to 0.
        --i;
      }
    }
  }
  return pts.size() >= 3;
}

// Needs a strict left turn at every corner, so a flat corner or clockwise order fails. It looks at
// turns alone and relies on the outline not crossing itself.
bool IsConvex(const std::vector<Vec2>& pts, const std::vector<int>& idx) {
  const std::size_t n = idx.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Orient(pts[idx[(i + n - 1) % n]], pts[idx[i]], pts[idx[(i + 1) % n]]) <= 0) return false;
  return true;
}

// Joins two counter-clockwise pieces along a shared edge, if they have one.
std::optional<std::vector<int>> Join(const std::vector<int>& p, const std::vector<int>& q) {
  const std::size_t np = p.size(), nq = q.size();
  for (std::size_t k = 0; k < np; ++k) {
    const int u = p[k], v = p[(k + 1) % np];
    for (std::size_t l = 0; l < nq; ++l) {
      // Both pieces run counter-clockwise, so the edge u to v of p appears in q as v to u.
      if (q[l] != v || q[(l + 1) % nq] != u) continue;
      std::vector<int> out;
      out.reserve(np + nq - 2);
      // The two shared corners are written once. For p = {0, 1, 2} and q = {0, 2, 3}, u is 2 and v
      // is 0, and the result is {0, 1, 2, 3}.
      for (std::size_t s = 0; s < np; ++s) out.push_back(p[(k + 1 + s) % np]);  // v ... u
      for (std::size_t s = 2; s < nq; ++s) out.push_back(q[(l + s) % nq]);      // after u, before v
      return out;
    }
  }
  return std::nullopt;
}

// Cuts off one convex corner at a time until three points remain. Expects a simple
// counter-clockwise outline of at least 3 points; on false, tris may already hold some triangles.
bool EarClip(const std::vector<Vec2>& pts, std::vector<std::vector<int>>& tris) {
  std::vector<int> ring(pts.size());
  for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int>(i);
  while (ring.size() > 3) {
    const std::size_t m = ring.size();
    bool clipped = false;
    for (std::size_t i = 0; i < m && !clipped; ++i) {
      const int a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
      if (Orient(pts[a], pts[b], pts[c]) <= 0) continue;
      bool blocked = false;
      for (int k : ring) {
        if (k == a || k == b || k == c) continue;
        const Vec2 p = pts[k];
        // Using >= counts a point on the triangle's border as inside, so no cut runs through
        // another corner of the ring.
        if (Orient(pts[a], pts[b], p) >= 0 && Orient(pts[b], pts[c], p) >= 0 &&
            Orient(pts[c], pts[a], p) >= 0) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      tris.push_back({a, b, c});
      // b leaves the ring, and a and c become neighbours. The loop condition then ends the scan,
      // since m and the positions are out of date.
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (clipped) continue;
    // Rounding can leave a flat corner that is no ear; its triangle has no area.
    for (std::size_t i = 0; i < m && !clipped; ++i) {
      const int a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
      if (Orient(pts[a], pts[b], pts[c]) == 0) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
      }
    }
    if (!clipped) return false;
  }
  tris.push_back(ring);
  return true;
}

}  // namespace

bool DecomposeConvex(std::span<const Vec2> outline, int maxVertices,
                     std::vector<std::vector<Vec2>>& pieces, std::string& error) {
  pieces.clear();
  // The fan step at the end needs this: with a limit of 2, its end would equal start and the loop
  // would not advance.
  if (maxVertices < 3) {
    error = "pieces need at least 3 points";
    return false;
  }
  std::vector<Vec2> pts(outline.begin(), outline.end());
  // Done before Clean drops points, so the index in the message matches the caller's outline.
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) {
      error = "point " + std::to_string(i) + " is not a finite number";
      return false;
    }
  if (pts.size() < 3) {
    error = "has " + std::to_string(pts.size()) + " points, at least 3 are needed";
    return false;
  }
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (Vec2 p : pts) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const float extent = std::max(maxX - minX, maxY - minY);
  if (!(extent > 0) || !Clean(pts, extent)) {
    error = "has fewer than 3 distinct corners";
    return false;
  }
  const std::size_t n = pts.size();
  // Compares each edge with the ones from i + 2 on, because neighbouring edges share a corner and
  // would count as meeting. i + 1 needs no wrap, as j = i + 2 is still below n.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (SegmentsMeet(pts[i], pts[i + 1], pts[j], pts[(j + 1) % n])) {
        error = "outline crosses itself";
        return false;
      }
    }

  // The shoelace sum gives twice the signed area, positive for counter-clockwise order: a unit
  // square gives 2 or -2.
  double area2 = 0;
  for (std::size_t i = 0; i < pts.size(); ++i)
    area2 += static_cast<double>(Cross(pts[i], pts[(i + 1) % pts.size()]));
  // Relative to the squared size, so the same shape gets the same verdict at a different scale; an
  // extent of 10 makes the limit 1e-8.
  if (std::fabs(area2) <= 1e-10 * static_cast<double>(extent) * extent) {
    error = "encloses no area";
    return false;
  }
  // From here on a positive Orient means a convex corner, which IsConvex and EarClip both assume.
  if (area2 < 0) std::reverse(pts.begin(), pts.end());

  std::vector<int> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = static_cast<int>(i);
  std::vector<std::vector<int>> polys;
  if (IsConvex(pts, all)) {
    polys.push_back(all);
  } else {
    if (!EarClip(pts, polys)) {
      error = "outline could not be split into convex pieces";
      return false;
    }
    // Hertel-Mehlhorn style: greedily remove diagonals while the union stays convex.
    for (bool joined = true; joined;) {
      // A join shifts the list and may open new joins, so the scan starts over. Each join removes
      // one piece, so the loop ends.
      joined = false;
      for (std::size_t i = 0; i < polys.size() && !joined; ++i)
        for (std::size_t j = i + 1; j < polys.size() && !joined; ++j) {
          auto merged = Join(polys[i], polys[j]);
          if (!merged || merged->size() > static_cast<std::size_t>(maxVertices) ||
              !IsConvex(pts, *merged))
            continue;
          // j is greater than i, so erasing j leaves the merged piece at i in place.
          polys[i] = std::move(*merged);
          polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
    }
  }

  const std::size_t maxN = static_cast<std::size_t>(maxVertices);
  for (const auto& poly : polys) {
    if (poly.size() <= maxN) {
      std::vector<Vec2>& out = pieces.emplace_back();
      for (int k : poly) out.push_back(pts[k]);
      continue;
    }
    // A convex piece with too many corners: a fan of smaller convex pieces.
    for (std::size_t start = 1; start + 1 < poly.size();) {
      // Pieces share corner 0, and each starts at the corner where the last one ended. With 10
      // corners and a limit of 8, the first takes 0 and 1 to 7, and the second takes 0, 7, 8 and
      // 9.
      const std::size_t end = std::min(start + maxN - 2, poly.size() - 1);
      std::vector<Vec2>& out = pieces.emplace_back();
      out.push_back(pts[poly[0]]);
      for (std::size_t k = start; k <= end; ++k) out.push_back(pts[poly[k]]);
      start = end;
    }
  }
  return true;
}

}  // namespace engine
