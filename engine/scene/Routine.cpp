/*
 * Fills in the wait record that a suspending coroutine leaves in its promise, and logs exceptions
 * that escape a routine's body.
 */
#include "engine/scene/Routine.h"

#include <cstdio>
#include <exception>

#include "engine/Engine.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // A fault inside a routine abandons that routine only, like a failing step.
  try {
    // Rethrowing lets the handlers see the type; as neither passes it on, the coroutine proceeds
    // to its final suspend.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Error("routine failed");
  }
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& w = h.promise().wait;
  // Clears what an earlier wait left behind, such as a predicate with its captures.
  w = {};
  w.kind = RoutineWait::Kind::Seconds;
  w.until = Engine::Get().time().time + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& w = h.promise().wait;
  w = {};
  w.kind = RoutineWait::Kind::NextFrame;
  w.frame = Engine::Get().time().frameCount + 1;
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
  auto& w = h.promise().wait;
  w = {};
  w.kind = RoutineWait::Kind::EndOfFrame;
}

void WaitWhile::await_suspend(Routine::Handle h) {
  auto& w = h.promise().wait;
  w = {};
  w.kind = RoutineWait::Kind::While;
  // await_ready has already called the predicate, so it can be moved out now.
  w.predicate = std::move(predicate);
}

}  // namespace engine
