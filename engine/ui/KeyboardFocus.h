#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class GameObject;
struct UINode;

// The control that Return, Space and a controller's A press, for a player
// without a mouse. The focusable controls are the active, interactable,
// focusable buttons of the topmost canvas that has any (a full-screen layer
// such as an ad takes the focus from the screens below it), in draw order.
//
// When controls appear the focus moves to the first of them (the menu's first
// control, a screen's only one); when the layer that took the focus goes, it
// returns to the control it was taken from. Up and Down step through the
// controls, wrapping round.
class KeyboardFocus {
 public:
  // Brings the focus up to date with this frame's UI (draw order).
  void Update(const std::vector<UINode>& nodes);
  void Step(int direction);
  GameObject* focused() const { return focused_.get(); }
  int sortingOrder() const { return sortingOrder_; }

  // The mark around the focused control: a light ring with a dark edge, so it
  // shows on light and dark grounds alike; scale is view pixels per reference
  // pixel of its canvas.
  static void AddMark(const Rect& control, float scale, int layer, int order, DrawList& out);

 private:
  std::vector<Handle<GameObject>> controls_;  // this frame's, in order
  Handle<GameObject> focused_;
  Handle<GameObject> returnTo_;  // taken away by a layer on top
  int sortingOrder_ = 0;
};

}  // namespace engine
