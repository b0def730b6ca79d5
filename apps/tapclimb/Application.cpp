#include "apps/tapclimb/Application.h"

#include <iostream>
#include <optional>

#include "apps/tapclimb/AttractMode.h"
#include "apps/tapclimb/DemoComponents.h"
#include "apps/tapclimb/FirstFrameSignal.h"
#include "apps/tapclimb/NoDisplay.h"
#include "apps/tapclimb/StartupCheck.h"
#include "engine/Backends.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Display.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Runners.h"
#include "engine/platform/Termination.h"
#include "engine/platform/Window.h"
#include "engine/scene/Scene.h"
#include "engine/text/NumberText.h"
#ifdef TAPCLIMB_WITH_GAME
#include "game/GameContentCheck.h"
#include "game/GameSetup.h"
#endif

namespace tapclimb {

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kBrowserBuild = true;
#else
constexpr bool kBrowserBuild = false;
#endif
}  // namespace

bool MakeEngineConfig(const Options& options, engine::EngineConfig& config, std::string& error) {
  config.headless = options.headless;
  config.fixedTime = options.headless || options.dt.has_value();
  config.fixedDeltaTime = options.dt.value_or(1.0 / 60.0);
  config.frames = options.frames;
  config.seed = options.seed.value_or(1);
  // The log goes with the state of the user's other programs, except that a
  // chosen data folder keeps everything together (tests read it there).
  if (options.dataDir.empty()) {
    config.dataDir = engine::DefaultDataDir();
    config.logDir = engine::DefaultStateDir();
  } else {
    config.dataDir = options.dataDir;
  }
  if (!options.content.empty()) {
    config.contentRoot = options.content;
  } else if (auto found = engine::FindContentRoot()) {
    config.contentRoot = *found;
  } else {
    error = "cannot find the game's content folder; pass --content DIR";
    return false;
  }
  config.traceFile = options.trace;
  config.traceDrawn = options.traceDrawn;
  config.audioOut = options.audioOut;
  config.width = options.width;
  config.height = options.height;
  config.windowFromSettings = !options.sizeGiven;
  config.screenshots = options.screenshots;
  if (!options.analyticsDeps.empty()) config.settings["analytics-deps"] = options.analyticsDeps;
  auto number = [](double v) { return engine::ShortestText(v); };
  if (options.adsFill) config.settings["ads-fill"] = number(*options.adsFill);
  if (options.adsLatency) config.settings["ads-latency"] = number(*options.adsLatency);
  // The rating page: a build setting (the software centre's page of the game by default).
  config.settings["rate-url"] = TAPCLIMB_RATE_URL;
#ifdef __EMSCRIPTEN__
  // No threads on the web (nor the special server headers they need): the
  // workers' tasks run inline, landing at the same frames as on the desktop.
  config.settings["workers"] = "inline";
#endif

  std::error_code ec;
  if (!std::filesystem::is_directory(config.contentRoot / "Scenes", ec)) {
    error = config.contentRoot.string() + ": not a content folder (it has no Scenes folder)";
    return false;
  }
  return true;
}

void InstallApplication(engine::Engine& eng, const Options& options) {
  engine::AddEngineSystems(eng);
  demo::RegisterDemoComponents(eng.registry());
#ifdef TAPCLIMB_WITH_GAME
  InstallGame(eng, options.stateAt);
#else
  (void)options;
#endif
}

std::string FirstScene(const Options& options) {
  // The loading scene, which brings in the main scene behind its intro.
  return options.scene.empty() ? "Start" : options.scene;
}

bool StartApplication(engine::Engine& eng, const Options& options, int& exitCode) {
  // An output that cannot be written stops the run before its first frame.
  if (eng.quitting()) {
    exitCode = eng.exitCode();
    return false;
  }
  if (!options.input.empty()) {
    engine::InputScript script;
    std::string error;
    if (!engine::InputScript::Load(options.input, script, error)) {
      std::cerr << "tapclimb: --input: " << error << '\n';
      exitCode = 2;
      return false;
    }
    eng.SetInputScript(std::move(script));
  }
  const std::string scene = FirstScene(options);
#ifdef TAPCLIMB_WITH_GAME
  // Broken game content stops the start-up with one message, before the first frame.
  if (SceneStartsTheGame(scene)) {
    std::unique_ptr<engine::Scene> built;
    if (const std::string problem = CheckContentBesideTarget(eng, built); !problem.empty()) {
      engine::Log::Error("cannot start: " + problem);
      exitCode = 1;
      return false;
    }
    // The main scene is built once: the check's copy goes live.
    eng.scenes().Prepare(std::move(built));
  }
#endif
  std::string error;
  if (!eng.scenes().LoadScene(scene, error)) {
    engine::Log::Error("cannot start: " + error);
    exitCode = 1;
    return false;
  }
  return true;
}

int RunApplication(const Options& options) {
  // SIGTERM quits through the engine's quit path, which keeps the progress.
  engine::CatchTerminationSignal();
#ifdef TAPCLIMB_WITH_GAME
  if (!options.headless && !engine::HasDisplayServer()) return RunWithoutDisplay(options);
#endif
  // In a window, the video system up from here to the end (see DisplayProbe).
  std::optional<engine::DisplayProbe> display;
  if (!options.headless) display.emplace();
#ifdef TAPCLIMB_WITH_GAME
  if (display && !display->reachable()) return RunWithoutDisplay(options);
  if (options.demo && !options.headless) {
    const AttractEnd end = RunAttractMode(options);
    if (end == AttractEnd::Closed) return 0;
    if (end == AttractEnd::Failed) return 1;
  }
#endif
  engine::EngineConfig config;
  std::string configError;
  if (!MakeEngineConfig(options, config, configError)) {
    std::cerr << "tapclimb: " << configError << '\n';
    return 1;
  }
  // One game per data folder: a second one would write over the first one's save.
  engine::DataFolderLock lock;
  if (!config.dataDir.empty()) {
    std::string error;
    switch (lock.Acquire(config.dataDir, error)) {
      case engine::DataFolderLock::Outcome::Held:
        break;
      case engine::DataFolderLock::Outcome::Taken: {
        const std::string message =
            "another game is running on the data folder " + config.dataDir.string() +
            "; close it first, or pass --data-dir to play with another folder";
        std::cerr << "tapclimb: " << message << '\n';
        if (display) engine::ShowErrorBox("tapclimb", message);
        return 1;
      }
      case engine::DataFolderLock::Outcome::Unlockable:
        std::cerr << "tapclimb: " << error << "; another game on it could write over this one\n";
        break;
    }
  }
  // On the heap: a browser's runner keeps the engine after this call returns.
  auto owned = std::make_unique<engine::Engine>(config);
  engine::Engine& eng = *owned;
  InstallApplication(eng, options);
  if (auto signal = MakeFirstFrameSignal()) eng.AddSystem(std::move(signal));
  int exitCode = 0;
  if (!StartApplication(eng, options, exitCode)) return exitCode;
  // A window's runner may keep the engine (a browser's does; in a page even a
  // headless run goes frame by frame, never holding the page up).
  if (!eng.headless() || (kBrowserBuild && engine::HasDisplayServer()))
    return engine::RunEngine(std::move(owned));
  int code = engine::RunEngine(eng);
  // The mix file is complete only once the run is over.
  if (auto* audio = eng.FindSystem<engine::AudioSystem>()) {
    std::string error;
    if (!audio->FinishRecording(error)) {
      engine::Log::Error(error);
      if (code == 0) code = 1;
    }
  }
  return code;
}

}  // namespace tapclimb
