// The game's costs on a scene shaped like the main scene with 60 live obstacles:
// one broadcast, and one frame of game logic and physics.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Backends.h"
#include "engine/Engine.h"
#include "engine/assets/Template.h"
#include "game/GameSetup.h"
#include "game/core/App.h"

namespace {

std::unique_ptr<engine::Engine> StartGame() {
  engine::EngineConfig config;
  config.headless = true;
  config.quietLog = true;
  // The fixture's content with the generated sounds of the build beside it.
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "tapclimb-game-bench";
  fs::remove_all(root);
  fs::copy(TAPCLIMB_GAME_FIXTURES "/content", root, fs::copy_options::recursive);
  fs::copy(TAPCLIMB_BUILD_CONTENT "/Sounds", root / "Sounds", fs::copy_options::recursive);
  config.contentRoot = root;
  auto eng = std::make_unique<engine::Engine>(config);
  engine::AddEngineSystems(*eng);
  InstallGame(*eng);
  std::string error;
  if (!eng->scenes().LoadScene("GameFixture", error)) {
    engine::Log::Error(error);
    return nullptr;
  }
  // 60 obstacles under the level view, spread up the column like a streamed level.
  engine::GameObject* levelView = eng->world().Find("LevelView");
  const char* kinds[] = {"Prefabs/Box", "Prefabs/Rectangle", "Prefabs/Star", "Prefabs/Triangle",
                         "Prefabs/Heart"};
  for (int i = 0; i < 60; ++i) {
    auto tmpl = eng->resources().Load<engine::Template>(kinds[i % 5]);
    if (!tmpl) {
      engine::Log::Error(std::string("no template ") + kinds[i % 5]);
      return nullptr;
    }
    engine::GameObject* copy = eng->world().Instantiate(*tmpl->root(), levelView);
    copy->transform().SetPosition({(i % 3 - 1) * 1.6f, 6.0f + i * 0.8f, 0});
  }
  eng->RunFrame();
  return eng;
}

void BM_Notify_MainSceneWith60Obstacles(benchmark::State& state) {
  auto eng = StartGame();
  if (!eng || !App::Instance) {
    state.SkipWithError("the fixture scene did not start");
    return;
  }
  // A broadcast that every controller receives and none reacts to.
  for (auto _ : state) App::Instance->Notify(Enums::EventName::Continue, nullptr, {});
}
BENCHMARK(BM_Notify_MainSceneWith60Obstacles);

void BM_Frame_GameLogicAndPhysics(benchmark::State& state) {
  auto eng = StartGame();
  if (!eng) {
    state.SkipWithError("the fixture scene did not start");
    return;
  }
  for (auto _ : state) eng->RunFrame();
}
BENCHMARK(BM_Frame_GameLogicAndPhysics);

}  // namespace
