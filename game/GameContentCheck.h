#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
}

// Start-up check of the content the game needs: the main scene's file (every
// element the composites look for, the names, tags, child paths, animator
// states, parameters, events and references the elements look up, and the
// placement the activation rules depend on), the obstacle and level templates,
// the obstacle animation controllers and the sounds. It builds the scene into
// a scene of its own that never goes live, so nothing of the game runs.
//
// The engine must have the game's components registered (InstallGame) and its
// content root set. Returns "" when everything is there, else one message that
// names the file and the missing piece.
std::string CheckGameContent(engine::Engine& engine, const std::string& mainScene = "MainScene");

// Whether starting from this scene leads into the main scene, so that the
// check above applies (the main scene itself, or the loading scene before it).
bool SceneStartsTheGame(const std::string& scene);
