#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/GameComponents.h"

namespace fuzzing {

engine::Engine& QuietEngine() {
  static const std::unique_ptr<engine::Engine> instance = [] {
    engine::EngineConfig config;
    config.headless = true;
    config.quietLog = true;
    config.contentRoot = TAPCLIMB_FUZZ_CONTENT;
    auto e = std::make_unique<engine::Engine>(config);
    RegisterGameComponents(e->registry());
    return e;
  }();
  return *instance;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzzing
