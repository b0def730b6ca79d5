/*
 * Tracks which button the keyboard or controller would press, and builds the ring drawn around it.
 * Update collects the focusable buttons of one sorting order and compares them with the list kept
 * from the previous call to decide whether the focus moves. Step walks that kept list, so it does
 * nothing until Update has found a control. AddMark uses none of this state and only turns a rect
 * into triangles.
 */
#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

bool Focusable(const GameObject& obj) {
  const Button* b = obj.GetComponent<Button>();
  return b && b->interactable && b->focusable;
}

// Null is refused up front, so a lost focus can't match a handle whose object is gone.
bool Holds(const std::vector<Handle<GameObject>>& list, const GameObject* obj) {
  return obj && std::any_of(list.begin(), list.end(), [&](const auto& h) { return h == obj; });
}

// The outline of a rounded rectangle, counter-clockwise from its right edge.
void RoundedOutline(const Rect& r, float radius, std::vector<Vec2>& out) {
  constexpr int kArc = 6;  // segments per corner
  constexpr float kHalfPi = 1.57079632679f;
  // Capped at half the shorter side, or the corner centres would cross.
  radius = std::min({radius, r.w * 0.5f, r.h * 0.5f});
  const Vec2 corners[4] = {{r.right() - radius, r.top() - radius},
                           {r.x + radius, r.top() - radius},
                           {r.x + radius, r.y + radius},
                           {r.right() - radius, r.y + radius}};
  out.clear();
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= kArc; ++i) {
      // Corner c sweeps from c to c + 1 quarter turns, so the order of corners must follow the
      // angle: c = 1, i = 3 is 135 degrees, on the top left. Each outline has 28 points whatever
      // the rect, which Band relies on.
      const float a = kHalfPi * (static_cast<float>(c) + static_cast<float>(i) / kArc);
      out.push_back({corners[c].x + radius * std::cos(a), corners[c].y + radius * std::sin(a)});
    }
}

// A band between two outlines of the same point count, as triangles.
void Band(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color colour,
          std::vector<DrawVertex>& vertices, std::vector<std::uint32_t>& indices) {
  // Offsetting by the vertices already there lets several bands share one buffer. Outer point i
  // lands at base + 2i and its inner partner right after it.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  const auto n = static_cast<std::uint32_t>(outer.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    vertices.push_back({outer[i], colour});
    vertices.push_back({inner[i], colour});
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    // The wrap joins the last pair of points to the first and closes the ring.
    const std::uint32_t j = (i + 1) % n;
    const std::uint32_t o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * j, i1 = o1 + 1;
    indices.insert(indices.end(), {o0, o1, i0, i0, o1, i1});
  }
}

Rect Grown(const Rect& r, float by) {
  return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

}  // namespace

void KeyboardFocus::Update(const std::vector<UINode>& nodes) {
  // The topmost canvas with a focusable control: the last one in draw order.
  int order = 0;
  bool found = false;
  for (auto it = nodes.rbegin(); it != nodes.rend() && !found; ++it)
    if (Focusable(*it->object)) {
      order = it->sortingOrder;
      found = true;
    }
  std::vector<Handle<GameObject>> controls;
  if (found)
    for (const UINode& node : nodes)
      if (node.sortingOrder == order && Focusable(*node.object)) controls.emplace_back(node.object);

  // New means absent from the previous call's list. Say B has the focus when a layer with X opens:
  // X is new, so B is remembered and X focused. When the layer goes, A and B are both new, and the
  // return to B has to win over A, the first new one.
  GameObject* firstNew = nullptr;
  bool returning = false;
  for (const auto& c : controls)
    if (!Holds(controls_, c.get())) {
      if (!firstNew) firstNew = c.get();
      returning = returning || c == returnTo_.get();
    }
  GameObject* current = focused_.get();
  if (returning) {
    focused_ = returnTo_;
    returnTo_ = nullptr;
  } else if (firstNew) {
    // A layer on top takes the focus from a control that is still there.
    if (current && current->activeInHierarchy() && !Holds(controls, current)) returnTo_ = current;
    focused_ = firstNew;
  } else if (!Holds(controls, current)) {
    // Nothing appeared, but the focused control left the list: fall back to the first, or to no
    // focus.
    focused_ = controls.empty() ? nullptr : controls.front().get();
  }
  // Replaced only now, because the comparisons above need the old list.
  controls_ = std::move(controls);
  sortingOrder_ = order;
}

void KeyboardFocus::Step(int direction) {
  if (controls_.empty()) return;
  const auto n = static_cast<int>(controls_.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (controls_[static_cast<std::size_t>(i)] == focused_.get()) at = i;
  // From no focus, Down starts at the first control and Up at the last.
  const int next = at < 0 ? (direction > 0 ? 0 : n - 1) : ((at + direction) % n + n) % n;
  // The second modulo keeps the index in range, as % keeps the sign in C++: from 0 of 3 controls,
  // -1 gives (-1 + 3) % 3 = 2.
  focused_ = controls_[static_cast<std::size_t>(next)];
}

void KeyboardFocus::AddMark(const Rect& control, float scale, int layer, int order, DrawList& out) {
  // Reference pixels of the game's 1080-wide canvas, scaled to the view.
  const float gap = 10 * scale, ring = 12 * scale, edge = 3 * scale, radius = 28 * scale;
  // At scale 1 the outlines lie 25, 22, 10 and 7 pixels outside the control, giving a 12 pixel
  // light band between two dark ones of 3.
  std::vector<Vec2> a, b, c, d;
  RoundedOutline(Grown(control, gap + ring + edge), radius + ring + edge, a);
  RoundedOutline(Grown(control, gap + ring), radius + ring, b);
  RoundedOutline(Grown(control, gap), radius, c);
  RoundedOutline(Grown(control, gap - edge), std::max(0.0f, radius - edge), d);
  std::vector<DrawVertex> vertices;
  std::vector<std::uint32_t> indices;
  const Color dark{0.05f, 0.06f, 0.12f, 0.85f}, light{1.0f, 0.86f, 0.25f, 1.0f};
  Band(a, b, dark, vertices, indices);
  Band(b, c, light, vertices, indices);
  Band(c, d, dark, vertices, indices);
  out.AddTriangles(layer, order, vertices, indices);
}

}  // namespace engine
