#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

// An axis-aligned rectangle in view pixels, origin at the view's bottom left.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  constexpr bool operator==(const Rect&) const = default;
  constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr float right() const { return x + w; }
  constexpr float top() const { return y + h; }
  // Half-open, so two rects that share an edge never both contain a point.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
  }
};

// Where a UI object sits: its rect and the view pixels per reference pixel
// (per axis, since local scale may differ in x and y).
struct UIPlacement {
  Rect rect;
  Vec2 scale{1, 1};
};

// The anchored rectangle of a UI object. Anchors pick a region of the parent's
// rect (equal anchors: a point); sizeDelta grows that region and the result is
// moved so that its pivot sits at the anchors' reference point (the anchor
// region interpolated by the pivot) plus anchoredPosition. Sizes and offsets
// are reference pixels.
//
// The object's Transform still counts, so animation tracks on position and
// scale move UI too: local position (x, y) adds to anchoredPosition, and local
// scale scales the rect about its pivot, together with everything below it.
class RectTransform final : public Component {
  ENGINE_COMPONENT(RectTransform)

 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, anchorMin);
    ENGINE_FIELD(v, anchorMax);
    ENGINE_FIELD(v, pivot);
    ENGINE_FIELD(v, sizeDelta);
    ENGINE_FIELD(v, anchoredPosition);
  }

  // Computed from the current transforms, from the canvas down (view pixels).
  Rect screenRect() const;
  Vec2 screenCenter() const { return screenRect().center(); }

  // This rect inside a parent placement, with the object's local position and
  // scale applied.
  UIPlacement Place(const UIPlacement& parent) const;
};

// The placement of a whole canvas: the view, at the canvas's scale.
class Canvas;
UIPlacement CanvasPlacement(const Canvas& canvas, Vec2 viewSize);
// The placement of one object, walking up to its canvas. An object without a
// RectTransform covers its parent's rect; one outside any canvas is placed as
// if under a default canvas.
UIPlacement ResolveUIPlacement(const GameObject& obj, Vec2 viewSize);
// The current view size in pixels (the engine's screen, else the reference).
Vec2 CurrentViewSize();

}  // namespace engine
