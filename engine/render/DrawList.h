#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

// Coordinates of the draw list are pixels of the view rectangle, origin at its
// bottom left, y up: the same pixels as pointer input and screen conversions.
struct DrawVertex {
  Vec2 position;
  Color color;
};

struct TextRun {
  std::string text;  // UTF-8, one line
  int pixelSize = 32;
  bool bold = true;
  Color color;
};

// What one frame draws: triangles and text runs, each under a sort key. World
// content uses layer 0 (sorted by sorting order); the UI draws in layer 1.
class DrawList {
 public:
  enum class Kind { Triangles, Text };
  struct Item {
    Kind kind;
    int layer;
    int order;
    std::uint64_t seq;
    std::uint32_t first;  // Triangles: first index; Text: index into texts
    std::uint32_t count;  // Triangles: index count
  };
  struct Text {
    Vec2 topLeft;  // top-left corner of the run's line box
    TextRun run;
  };

  void Clear() {
    vertices_.clear();
    indices_.clear();
    texts_.clear();
    items_.clear();
    seq_ = 0;
  }
  // Adds triangles: every three indices (into vertices) make one.
  void AddTriangles(int layer, int order, std::span<const DrawVertex> vertices,
                    std::span<const std::uint32_t> indices) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    const auto first = static_cast<std::uint32_t>(indices_.size());
    for (std::uint32_t i : indices) indices_.push_back(base + i);
    items_.push_back(
        {Kind::Triangles, layer, order, seq_++, first, static_cast<std::uint32_t>(indices.size())});
  }
  void AddText(int layer, int order, Vec2 topLeft, TextRun run) {
    texts_.push_back({topLeft, std::move(run)});
    items_.push_back(
        {Kind::Text, layer, order, seq_++, static_cast<std::uint32_t>(texts_.size() - 1), 0});
  }
  // Items in draw order: layer, then order, then submission.
  std::vector<Item> Sorted() const {
    std::vector<Item> out;
    SortedInto(out);
    return out;
  }
  // The same into out, which keeps its storage between frames. Submission
  // numbers differ, so a plain sort gives the stable order.
  void SortedInto(std::vector<Item>& out) const {
    out.assign(items_.begin(), items_.end());
    std::sort(out.begin(), out.end(), [](const Item& a, const Item& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      return a.seq < b.seq;
    });
  }

  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<Text>& texts() const { return texts_; }
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<DrawVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Text> texts_;
  std::vector<Item> items_;
  std::uint64_t seq_ = 0;
};

}  // namespace engine
