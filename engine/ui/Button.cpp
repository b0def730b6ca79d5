/*
 * Turns a press into a named call on the target, or on the button's own object when none was
 * given. Each failure is logged and returned as false, except for a button without an object,
 * which fails silently. Press does not look at interactable.
 */
#include "engine/ui/Button.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Operations.h"

namespace engine {

bool Button::Press() {
  GameObject* self = gameObject();
  if (!self) return false;
  if (!target && targetNamed_) {
    Log::Error("button \"" + self->Path() + "\": the target of \"" + operation +
               "\" has been destroyed");
    return false;
  }
  GameObject* obj = target ? target.get() : self;
  if (operation.empty()) {
    Log::Error("button \"" + self->Path() + "\": no operation to call");
    return false;
  }
  std::string error;
  if (!CallOperation(*obj, operation, &error)) {
    Log::Error("button \"" + self->Path() + "\": cannot call \"" + operation + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace engine
