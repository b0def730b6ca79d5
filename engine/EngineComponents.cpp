#include "engine/Engine.h"

namespace engine {

// Every component type of the engine that scene files may name.
void RegisterEngineComponents(ComponentRegistry& registry) {
  (void)registry;
}

}  // namespace engine
