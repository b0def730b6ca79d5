/*
 * Calls RunFrame back to back until it returns false, presenting nothing.
 */
#include "engine/Engine.h"
#include "engine/platform/Runners.h"

namespace engine {

int RunHeadless(Engine& engine) {
  while (engine.RunFrame()) {
  }
  return engine.exitCode();
}

}  // namespace engine
