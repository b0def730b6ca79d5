#pragma once

#include <string>

#include "apps/tapclimb/CommandLine.h"
#include "engine/Engine.h"

namespace tapclimb {

// The engine configuration the options ask for; false with the message when
// the content folder cannot be found.
bool MakeEngineConfig(const Options& options, engine::EngineConfig& config, std::string& error);
// Adds the systems and component types the app runs with.
void InstallApplication(engine::Engine& engine, const Options& options);
// The scene the app starts with.
std::string FirstScene(const Options& options);
// What the app does between building the engine and its first frame: the
// input script, the content check and the first scene. False when the app
// must stop, with the exit code (the message is logged).
bool StartApplication(engine::Engine& engine, const Options& options, int& exitCode);

// Builds the engine from the options, loads the first scene and runs the loop.
// Returns the process exit code.
int RunApplication(const Options& options);

}  // namespace tapclimb
