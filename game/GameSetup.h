#pragma once

#include <cstdint>
#include <set>

namespace engine {
class Engine;
}

// Makes an engine ready for the game: component types, the state trace,
// Escape's second press to quit a climb, and KeepProgressOnQuit.
void InstallGame(engine::Engine& engine, const std::set<std::uint64_t>& stateFrames = {});
// On the engine's quit path (a closed window, a confirmed Escape, SIGTERM, a
// page hidden for good), stores what game over would: a beaten best score.
void KeepProgressOnQuit(engine::Engine& engine);
