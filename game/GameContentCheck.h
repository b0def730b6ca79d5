#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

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
// When built is given and everything is there, it receives the scene the
// check built, for the engine to take in as the main scene instead of building
// it again (SceneManager::Prepare).
std::string CheckGameContent(engine::Engine& engine, const std::string& mainScene = "MainScene",
                             std::unique_ptr<engine::Scene>* built = nullptr);

// Whether starting from this scene leads into the main scene, so that the
// check above applies (the main scene itself, or the loading scene before it).
bool SceneStartsTheGame(const std::string& scene);
