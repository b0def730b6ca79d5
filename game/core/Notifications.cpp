/*
 * Calls one phase handler of one controller directly and keeps a count of the handlers now
 * running. Deliver raises the count through a HandlerScope, so nested deliveries add up and the
 * count falls again when the handler returns or throws.
 */
#include "game/core/Notifications.h"

namespace {
// Counted on the main thread only, where all game code runs.
int depth = 0;
}  // namespace

HandlerScope::HandlerScope() {
  ++depth;
}
HandlerScope::~HandlerScope() {
  --depth;
}
int HandlerDepth() {
  return depth;
}

void Deliver(engine::Component* from, Controller* to, int phase, Enums::EventName eventName) {
  if (!to) {
    engine::Log::Error("cannot deliver " + Enums::Name(eventName) +
                       ": the receiving controller is missing");
    return;
  }
  auto& eng = engine::Engine::Get();
  // Traced before the scope opens, so depth counts only the handlers around this delivery: 0 for
  // one made outside a handler.
  if (eng.trace().enabled())
    eng.TraceEvent("deliver", {{"name", Enums::Name(eventName)},
                               {"to", std::string(to->TypeName())},
                               {"from", from ? std::string(from->TypeName()) : std::string()},
                               {"phase", phase},
                               {"depth", depth}});
  static const NotificationParams kNoParams;
  HandlerScope scope;
  switch (phase) {
    case 1:
      to->OnInitialNotification(eventName, from, kNoParams);
      break;
    case 2:
      to->OnNotification(eventName, from, kNoParams);
      break;
    default:
      to->OnLateNotification(eventName, from, kNoParams);
      break;
  }
}
