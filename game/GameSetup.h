#pragma once

#include <cstdint>
#include <set>

namespace engine {
class Engine;
}

// Makes an engine ready for the game: component types, the state trace, the
// save on a quit during a death, and Escape's second press to quit a climb.
void InstallGame(engine::Engine& engine, const std::set<std::uint64_t>& stateFrames = {});
