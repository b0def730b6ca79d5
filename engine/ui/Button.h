#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

// A pressable rect: a pointer press inside its object's rect calls a named
// operation ("Type.Name" or "Name") on the target object. Of overlapping
// buttons only the topmost (the last drawn) takes the press. The press stays
// an ordinary pointer press for everything else in the frame.
//
// Without a mouse: a focusable button can take the keyboard focus (Return,
// Space and a controller's A press it at its centre, see KeyboardFocus); a
// cancel button is what a controller's B presses while it is shown.
class Button final : public Component {
  ENGINE_COMPONENT(Button)

 public:
  Handle<GameObject> target;  // empty: the button's own object
  std::string operation;
  bool interactable = true;
  bool focusable = true;  // false for areas that only catch presses
  bool cancel = false;

  void VisitFields(FieldVisitor& v) override {
    ENGINE_FIELD(v, target);
    ENGINE_FIELD(v, operation);
    ENGINE_FIELD(v, interactable);
    ENGINE_FIELD(v, focusable);
    ENGINE_FIELD(v, cancel);
    // References resolve in a later pass; remember that one was given, so a
    // target destroyed later is reported instead of quietly meaning "self".
    if (target) targetNamed_ = true;
  }

  // Calls the operation now; false (and an error in the log naming the object
  // and the operation) when it cannot.
  bool Press();

 private:
  bool targetNamed_ = false;
};

}  // namespace engine
