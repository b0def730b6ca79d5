#pragma once

namespace engine {

class Engine;

// Adds the backend systems (window and events, UI, physics, animators, audio,
// rendering) to an engine, in frame order. Headless runs get their headless twins.
void AddEngineSystems(Engine& engine);

}  // namespace engine
