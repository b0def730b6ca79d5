#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/System.h"
#include "engine/assets/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

namespace engine {

struct Screenshot {
  std::uint64_t frame = 0;
  std::string file;  // empty: the frame is drawn but not written (read its pixels)
};

struct EngineConfig {
  bool headless = true;
  double fixedDeltaTime = 1.0 / 60.0;   // headless, or when set for a window
  bool fixedTime = true;                // false: a window measures real frame time
  std::optional<std::uint64_t> frames;  // stop after this many frames
  std::uint64_t seed = 1;
  std::filesystem::path dataDir;  // empty: no files (tests)
  std::filesystem::path logDir;   // where tapclimb.log goes; empty: dataDir
  std::filesystem::path contentRoot;
  std::string traceFile;
  int width = 540;
  int height = 960;
  // A window (not headless): true takes the size and fullscreen state kept in
  // the data folder's settings.json, else width x height, fitted to the screen
  // it opens on; false opens exactly width x height (--size, tests).
  bool windowFromSettings = false;
  std::vector<Screenshot> screenshots;
  // With a trace: where each SmoothMotion object is drawn, every frame (ev "drawn").
  bool traceDrawn = false;
  // Headless: the mix the null device would play, written as a WAV file.
  std::filesystem::path audioOut;
  bool quietLog = false;
  // Named settings from the command line for parts above the engine
  // ("analytics-deps", "rate-url", ...); the engine itself reads none.
  std::map<std::string, std::string> settings;
  std::string Setting(const std::string& key, const std::string& fallback = {}) const {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
  }
};

// The engine's service entry point: owns the world and every service, and runs
// the frame step of the game loop pattern (with a fixed-step physics
// accumulator); the platform's runners call it.
class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get() { return *current_; }
  static Engine* TryGet() { return current_; }

  const EngineConfig& config() const { return config_; }
  World& world() { return world_; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  Resources& resources() { return resources_; }
  PreferenceStore& prefs() { return prefs_; }
  Input& input() { return input_; }
  MainThreadQueue& tasks() { return tasks_; }
  Trace& trace() { return trace_; }
  LogSink& logSink() { return logSink_; }
  ComponentRegistry& registry() { return registry_; }
  SceneManager& scenes() { return scenes_; }
  bool headless() const { return config_.headless; }

  // Opens a web or software-centre address in the platform's handler (see
  // UrlOpener); a headless run only logs it. False, after one log line, when
  // it is not opened.
  bool OpenUrl(std::string_view address);

  // Writes a trace line for the current frame when tracing.
  void TraceEvent(std::string_view kind, const TraceFields& fields = TraceFields::object());
  void OnLogLine(bool error, std::string_view text);

  void AddSystem(std::unique_ptr<System> system);
  // The first system that is a T. The answer of each type is kept until a
  // system is added (it is asked every frame, from other threads too).
  template <class T>
  T* FindSystem() const {
    const std::size_t slot = SystemSlot<T>();
    if (slot < kSystemSlots) {
      void* known = systemCache_[slot].load(std::memory_order_acquire);
      if (known != Unknown()) return static_cast<T*>(known);
    }
    T* found = nullptr;
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) {
        found = t;
        break;
      }
    if (slot < kSystemSlots) systemCache_[slot].store(found, std::memory_order_release);
    return found;
  }

  // A press of the primary pointer in the next frame, at pixels of the view (bots, tests).
  void QueuePress(Vec2 pixel) { queuedPresses_.push_back(pixel); }
  void SetInputScript(InputScript script) {
    script_ = std::move(script);
    hasScript_ = true;
  }
  // An input-script event for the next frame, applied after the script's own
  // (a solver drives the game with the same events a replay holds).
  void QueueInputEvent(InputEvent event) { queuedEvents_.push_back(std::move(event)); }
  // Locates the screen centre of a UI object for "click NAME" (set by the UI).
  using ClickLocator =
      std::function<std::optional<Vec2>(const std::string& name, std::string& error)>;
  void SetClickLocator(ClickLocator l) { clickLocator_ = std::move(l); }
  // Where "click NAME" presses: the UI object's centre in view pixels.
  std::optional<Vec2> LocateClick(const std::string& name, std::string& error) const;

  // The frame step: runs one frame and returns false once the engine should
  // stop. It never sleeps or waits on the platform (a deterministic run may
  // wait for a late worker's result); each runner (engine/platform/Runners.h)
  // paces the steps its own way.
  bool RunFrame();
  // Shows the frame the last step drew (a runner with a display calls it after
  // each step; a window's present may wait for vsync).
  void PresentFrame();
  // A key or controller button of the player's or of the input script: its
  // steering press, and Escape's quit (the UI reads the focus keys).
  void PressKey(Key key);
  void PressPadButton(PadButton button);
  // Escape quits, unless a handler (the game's) says the quit must wait: it
  // returns true to quit now.
  void SetEscapeHandler(std::function<bool()> handler) { escapeHandler_ = std::move(handler); }
  void Quit(int exitCode = 0);
  // Called once, when the engine is first asked to quit: the one quit path of a
  // closed window, a confirmed Escape, SIGTERM (see Termination.h) and a page
  // hidden for good. A run that reaches its last frame does not quit this way.
  void AddQuitListener(std::function<void()> listener) {
    quitListeners_.push_back(std::move(listener));
  }
  bool quitting() const { return quit_; }
  int exitCode() const { return exitCode_; }
  // Real time since start on the engine's clock (the frame clock when headless).
  double RealTime() const;
  // Whether this frame is drawn: always in a window, headless only for screenshots.
  bool ShouldRender() const;
  // The screenshots asked for this frame (any number of them).
  std::vector<const Screenshot*> ScreenshotsDue() const;
  // An output asked for (a screenshot, the trace) could not be written: said
  // again when the run ends, which then exits 1.
  void OutputFailed(const std::string& file);
  // Time scale forced to 0 while the window has no focus.
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

 private:
  void ApplyScriptEvents();
  // Once, when the run ends: names every output not written, and makes the exit code say so.
  void Finish();
  void ApplyInputEvent(const InputEvent& ev, const std::string& file);
  void Escape();

  static constexpr std::size_t kSystemSlots = 32;
  static std::size_t NextSystemSlot();
  template <class T>
  static std::size_t SystemSlot() {
    static const std::size_t slot = NextSystemSlot();
    return slot;
  }
  static void* Unknown() {
    static char tag;
    return &tag;
  }
  void ForgetSystems();

  static Engine* current_;
  EngineConfig config_;
  LogSink logSink_;
  Trace trace_;
  Time time_;
  Random random_;
  Resources resources_;
  PreferenceStore prefs_;
  Input input_;
  MainThreadQueue tasks_;
  ComponentRegistry registry_;
  UrlOpener urlOpener_;
  World world_;
  SceneManager scenes_{*this};
  std::vector<std::unique_ptr<System>> systems_;
  mutable std::atomic<void*> systemCache_[kSystemSlots];
  InputScript script_;
  std::vector<Vec2> queuedPresses_;
  std::vector<InputEvent> queuedEvents_;
  bool hasScript_ = false;
  ClickLocator clickLocator_;
  std::uint64_t frame_ = 0;
  double gameTime_ = 0;
  double unscaledTime_ = 0;
  double startSeconds_ = 0;
  double lastFrameStart_ = 0;  // a window's measured frame time starts from here
  bool quit_ = false;
  bool finished_ = false;
  std::vector<std::string> failedOutputs_;
  std::vector<std::function<void()>> quitListeners_;
  std::function<bool()> escapeHandler_;
  int exitCode_ = 0;
  bool paused_ = false;
};

// Registers the engine's own component types.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
