#pragma once

#include "engine/Engine.h"

// The scene's pointer input module, with one query of its own.
class CustomStandaloneInputModule : public engine::Behaviour {
  ENGINE_COMPONENT(CustomStandaloneInputModule)
 public:
  struct PointerData {
    int pointerId = -1;  // the left mouse button
    engine::Vec2 position{};
    bool pressed = false;
  };
  // The current pointer data for the left mouse button. Nothing in the game calls it.
  PointerData GetPointerData() const;
};
