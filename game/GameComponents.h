#pragma once

#include "engine/scene/ComponentRegistry.h"

// Registers every game component type that scene files may name.
void RegisterGameComponents(engine::ComponentRegistry& registry);
