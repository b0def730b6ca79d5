#pragma once

#include "game/core/Element.h"

// Direct delivery: one controller's handler for one phase (1 initial, 2 main,
// 3 late), called synchronously. Reaches controllers on inactive objects too.
// from is the delivering component; the call is traced as "deliver".
void Deliver(engine::Component* from, Controller* to, int phase, Enums::EventName eventName);

// How many handlers are running around the current code (0 in a per-frame step,
// a contact or a routine).
int HandlerDepth();

// Runs one handler call with the depth counted (used by the bus and Deliver).
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};
