/*
 * Works out where a UI object lands in view pixels. ResolveUIPlacement climbs to the nearest
 * canvas, then comes back down, feeding each parent's placement into Place, which solves the two
 * axes separately. Nothing is cached, so each screenRect call repeats the walk and sees the
 * current transforms.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// One axis of the anchored model: returns (start, length) in view pixels.
std::pair<float, float> PlaceAxis(float parentStart, float parentLength, float anchorMin,
                                  float anchorMax, float pivot, float sizeDelta, float position,
                                  float pixelScale, float localScale) {
  // In a parent of 0 to 1080 at scale 1, anchors and pivot of 0.5 with sizeDelta 100 give a pivot
  // at 540 and a start of 490. Anchors 0 and 1 with sizeDelta -100 give length 980 from 50.
  const float a0 = parentStart + anchorMin * parentLength;
  const float a1 = parentStart + anchorMax * parentLength;
  // A region shrunk past nothing stays empty rather than turning inside out.
  const float length = std::max(0.0f, (a1 - a0) + sizeDelta * pixelScale) * localScale;
  const float pivotAt = a0 + pivot * (a1 - a0) + position * pixelScale;
  float start = pivotAt - pivot * length;
  float size = length;
  if (size < 0) {  // a negative scale mirrors the rect about its pivot
    // Length -100 with pivot 0 at 540 becomes 440 to 540.
    start += size;
    size = -size;
  }
  return {start, size};
}

}  // namespace

UIPlacement RectTransform::Place(const UIPlacement& parent) const {
  const Vec3 lp = transform().localPosition();
  const Vec3 ls = transform().localScale();
  const Rect& p = parent.rect;
  UIPlacement out;
  auto [x, w] = PlaceAxis(p.x, p.w, anchorMin.x, anchorMax.x, pivot.x, sizeDelta.x,
                          anchoredPosition.x + lp.x, parent.scale.x, ls.x);
  auto [y, h] = PlaceAxis(p.y, p.h, anchorMin.y, anchorMax.y, pivot.y, sizeDelta.y,
                          anchoredPosition.y + lp.y, parent.scale.y, ls.y);
  out.rect = {x, y, w, h};
  // The sign is dropped so that a mirrored parent doesn't hand its children negative sizes and
  // offsets.
  out.scale = {parent.scale.x * std::abs(ls.x), parent.scale.y * std::abs(ls.y)};
  return out;
}

UIPlacement CanvasPlacement(const Canvas& canvas, Vec2 viewSize) {
  // Height alone sets the scale of both axes: a 960 pixel view with a 1920 reference gives 0.5.
  const float s = canvas.ScaleFactor(viewSize.y);
  return {{0, 0, viewSize.x, viewSize.y}, {s, s}};
}

Vec2 CurrentViewSize() {
  if (Engine* e = Engine::TryGet())
    return {static_cast<float>(e->input().screenWidth()),
            static_cast<float>(e->input().screenHeight())};
  return {1080, 1920};
}

UIPlacement ResolveUIPlacement(const GameObject& obj, Vec2 viewSize) {
  // The chain from the object up to (not including) its canvas.
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  for (const GameObject* o = &obj; o; o = o->parent()) {
    // Stops before the canvas is added, so a RectTransform on the canvas object itself has no
    // effect.
    if ((canvas = o->GetComponent<Canvas>())) break;
    chain.push_back(o);
  }
  const Canvas fallback;
  UIPlacement place = CanvasPlacement(canvas ? *canvas : fallback, viewSize);
  // The chain runs from child to ancestor, so it is read backwards: Place needs the parent's
  // finished placement.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const auto* rt = (*it)->GetComponent<RectTransform>()) place = rt->Place(place);
  return place;
}

Rect RectTransform::screenRect() const {
  if (!gameObject()) return {};
  return ResolveUIPlacement(*gameObject(), CurrentViewSize()).rect;
}

}  // namespace engine
