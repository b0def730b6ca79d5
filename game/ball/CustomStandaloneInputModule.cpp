/*
 * Builds a fresh snapshot of the pointer from the engine's input on each call and keeps nothing
 * between calls.
 */
#include "game/ball/CustomStandaloneInputModule.h"

CustomStandaloneInputModule::PointerData CustomStandaloneInputModule::GetPointerData() const {
  const engine::Input& input = engine::Engine::Get().input();
  PointerData data;
  data.pointerId = -1;
  data.position = input.pointerPosition();
  data.pressed = input.GetPointerDown();
  return data;
}
