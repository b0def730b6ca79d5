/*
 * Builds the engine's services and steps them one frame at a time. A runner calls RunFrame until
 * it returns false, showing the picture after each step. Within a frame, input comes first, then
 * due tasks and scene loads, the world's steps and the systems' phase hooks, which run in the
 * order the systems were added. The frame counter and both game clocks advance only at the end, so
 * everything in a frame sees the same values. Quitting only sets a flag: the frame under way
 * completes, then the outputs that were not written are reported and the exit code settled.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/platform/Termination.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
// Monotonic, so a change of the system's date cannot move it. Its zero is arbitrary: only
// differences between two readings mean anything.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The seed is read from config_, not from the parameter, which has been moved from by then. This
// relies on config_ being declared before random_.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  ForgetSystems();
  current_ = this;
  logSink_.SetQuiet(config_.quietLog);
  // With inline workers every result is there as soon as it is reserved, so
  // nothing is ever waited for, and results keep their due times in real time
  // too (the web build's ads answer after their latency, as the desktop's do).
  tasks_.SetDeterministic(config_.fixedTime || config_.Setting("workers") == "inline");
  input_.SetScreenSize(config_.width, config_.height);
  resources_.SetRoot(config_.contentRoot);
  startSeconds_ = SteadySeconds();
  // A trace that won't open doesn't stop the run. It is recorded as a failed output, so Finish
  // turns an exit code of 0 into 1.
  if (!config_.traceFile.empty() && !trace_.Open(config_.traceFile)) {
    Log::Error(config_.traceFile + ": cannot open the trace file");
    OutputFailed(config_.traceFile);
  }
  // With no data folder, neither the log file nor the preferences are opened, even if logDir is
  // set.
  if (!config_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(config_.dataDir, ec);
    if (ec)
      Log::Error(config_.dataDir.string() + ": cannot create the data directory: " + ec.message());
    const std::filesystem::path logDir = config_.logDir.empty() ? config_.dataDir : config_.logDir;
    if (logDir != config_.dataDir) {
      std::filesystem::create_directories(logDir, ec);
      if (ec) Log::Error(logDir.string() + ": cannot create the log's folder: " + ec.message());
    }
    logSink_.Open(logDir / "tapclimb.log");
    prefs_.SetWriteObserver([this](const std::string& key, const std::string& value) {
      if (trace_.enabled()) TraceEvent("prefs", {{"key", key}, {"value", value}});
    });
    prefs_.Open(config_.dataDir);
  }
  RegisterEngineComponents(registry_);
}

Engine::~Engine() {
  // Scene-load workers reach the engine's services through Get().
  scenes_.WaitForWorkers();
  // Scenes go before the systems whose components they hold.
  while (!world_.scenes().empty()) {
    // Takes the front scene each time because the list shrinks under the loop, which ends only
    // once it is empty.
    world_.UnloadScene(world_.scenes().front().get());
    world_.RemoveDestroyed();
  }
  // The cached answers point into systems_, so they are dropped along with it.
  systems_.clear();
  ForgetSystems();
  // A newer engine may have taken over current_; it must keep it.
  if (current_ == this) current_ = nullptr;
}

void Engine::TraceEvent(std::string_view kind, const TraceFields& fields) {
  if (!trace_.enabled()) return;
  trace_.Write(kind, fields, frame_, gameTime_);
}

// A headless run stops only openable addresses here. Others still go to the opener, as they do in
// a windowed run.
bool Engine::OpenUrl(std::string_view address) {
  if (config_.headless && IsOpenableUrl(address)) {
    Log::Info(std::string(address) + ": not opened in a headless run");
    return false;
  }
  return urlOpener_.Open(address);
}

void Engine::OnLogLine(bool error, std::string_view text) {
  if (trace_.enabled())
    TraceEvent("log", {{"level", error ? "error" : "info"}, {"text", std::string(text)}});
}

// Slots are numbered per type for the whole process, shared by all engines. Types numbered 32 or
// higher get no cache entry, and FindSystem searches for them on every call.
std::size_t Engine::NextSystemSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// The marker is not null, because a cached null is a real answer: no such system.
void Engine::ForgetSystems() {
  for (auto& slot : systemCache_) slot.store(Unknown(), std::memory_order_release);
}

// Clearing the cache matters most for cached nulls, since the new system may be the one that was
// not found before.
void Engine::AddSystem(std::unique_ptr<System> system) {
  systems_.push_back(std::move(system));
  ForgetSystems();
}

// In fixed time this follows the frame count alone: frame 120 at 1/60 s gives 2 s, however long
// the frames really took.
double Engine::RealTime() const {
  if (config_.fixedTime) return static_cast<double>(frame_) * config_.fixedDeltaTime;
  return SteadySeconds() - startSeconds_;
}

std::vector<const Screenshot*> Engine::ScreenshotsDue() const {
  std::vector<const Screenshot*> due;
  for (const auto& s : config_.screenshots)
    if (s.frame == frame_) due.push_back(&s);
  return due;
}

void Engine::OutputFailed(const std::string& file) {
  if (std::find(failedOutputs_.begin(), failedOutputs_.end(), file) == failedOutputs_.end())
    failedOutputs_.push_back(file);
}

// frame_ is the number of completed frames here, so a screenshot with s.frame >= frame_ never had
// its turn: after 10 frames (0 to 9), one asked for at frame 10 is reported. A nonzero exit code
// is kept, as it already tells of a failure.
void Engine::Finish() {
  if (finished_) return;
  finished_ = true;
  std::vector<std::string> notWritten;
  for (const std::string& file : failedOutputs_) notWritten.push_back(file);
  if (trace_.failed() &&
      std::find(notWritten.begin(), notWritten.end(), config_.traceFile) == notWritten.end())
    notWritten.push_back(config_.traceFile + " (" + trace_.failure() + ")");
  for (const Screenshot& s : config_.screenshots)
    if (!s.file.empty() && s.frame >= frame_)
      notWritten.push_back(s.file + " (the run ended before frame " + std::to_string(s.frame) +
                           ")");
  for (const std::string& file : notWritten) Log::Error("not written: " + file);
  if (!notWritten.empty() && exitCode_ == 0) exitCode_ = 1;
}

bool Engine::ShouldRender() const {
  return !config_.headless || !ScreenshotsDue().empty();
}

// The first call decides the exit code. The listeners are moved out and quit_ is set before they
// run, so one that calls Quit again returns at once and cannot disturb the loop.
void Engine::Quit(int exitCode) {
  if (quit_) return;
  exitCode_ = exitCode;
  quit_ = true;
  auto listeners = std::move(quitListeners_);
  for (auto& l : listeners)
    if (l) l();
}

void Engine::ApplyScriptEvents() {
  if (hasScript_)
    for (const InputEvent& ev : script_.Take(frame_)) ApplyInputEvent(ev, script_.file());
  for (const InputEvent& ev : queuedEvents_) ApplyInputEvent(ev, "queued input");
  queuedEvents_.clear();
}

std::optional<Vec2> Engine::LocateClick(const std::string& name, std::string& error) const {
  if (clickLocator_) return clickLocator_(name, error);
  error = "no UI object named \"" + name + "\" is active";
  return std::nullopt;
}

// The file name serves only the error message of a click that finds no target. That ends the run
// with exit code 1, though the frame's remaining events are still applied.
void Engine::ApplyInputEvent(const InputEvent& ev, const std::string& file) {
  switch (ev.kind) {
    case InputEvent::Kind::TapLeft:
      input_.NotePointerDevice();
      input_.Press(input_.LeftTapPoint());
      break;
    case InputEvent::Kind::TapRight:
      input_.NotePointerDevice();
      input_.Press(input_.RightTapPoint());
      break;
    case InputEvent::Kind::Press:
      input_.NotePointerDevice();
      input_.Press({static_cast<float>(ev.x), static_cast<float>(ev.y)});
      break;
    case InputEvent::Kind::Key:
      PressKey(ev.key);
      break;
    case InputEvent::Kind::Pad:
      PressPadButton(ev.button);
      break;
    case InputEvent::Kind::Click: {
      std::string error;
      const std::optional<Vec2> at = LocateClick(ev.name, error);
      if (!at) {
        Log::Error(file + ":" + std::to_string(ev.line) + ": click " + ev.name + " at frame " +
                   std::to_string(frame_) + ": " + error);
        Quit(1);
        break;
      }
      input_.NotePointerDevice();
      input_.Press(*at);
      break;
    }
  }
}

void Engine::PressKey(Key key) {
  input_.KeyDown(key);
  // Steering: the same presses as on the view's halves. The focus keys act
  // later, where the UI takes this frame's input.
  if (key == Key::Left) input_.Press(input_.LeftTapPoint());
  if (key == Key::Right) input_.Press(input_.RightTapPoint());
  if (key == Key::Escape) Escape();
}

void Engine::PressPadButton(PadButton button) {
  input_.PadButtonDown(button);
  if (button == PadButton::LeftShoulder || button == PadButton::DpadLeft)
    input_.Press(input_.LeftTapPoint());
  if (button == PadButton::RightShoulder || button == PadButton::DpadRight)
    input_.Press(input_.RightTapPoint());
}

// Without a handler Escape quits at once. A handler that returns false keeps the game running and
// has to call for the quit itself later.
void Engine::Escape() {
  if (!escapeHandler_ || escapeHandler_()) Quit(0);
}

bool Engine::RunFrame() {
  if (!quit_ && TerminationRequested()) {
    Log::Info("SIGTERM: the game quits");
    Quit(kTerminatedExitCode);
  }
  // Tests whether a limit is set, not whether it is nonzero: a limit of 0 ends the run before any
  // frame.
  if (quit_ || (config_.frames && frame_ >= *config_.frames)) {
    Finish();
    return false;
  }

  // Clocks of this frame.
  double dt = config_.fixedDeltaTime;
  if (!config_.fixedTime) {
    const double now = SteadySeconds();
    // The first frame has no earlier start to measure from, so it takes the fixed step. Later ones
    // are capped: after a 2 s stall, dt is 0.1.
    dt = lastFrameStart_ == 0 ? config_.fixedDeltaTime : std::min(now - lastFrameStart_, 0.1);
    lastFrameStart_ = now;
  }
  // Pausing stops only scaled time. Frames still run, and unscaled time goes on.
  const float scale = paused_ ? 0.0f : time_.timeScale;
  time_.frameCount = frame_;
  time_.unscaledDeltaTime = static_cast<float>(dt);
  time_.deltaTime = static_cast<float>(dt * scale);
  time_.time = gameTime_;
  time_.unscaledTime = unscaledTime_;
  time_.realtimeSinceStartup = RealTime();

  // 1. Input, buttons, main-thread tasks, scene loads.
  const bool held = input_.GetPointerDown();
  // The pointer state was read just above, before the new input frame begins. A press from the
  // last frame is then released before this frame's presses are applied.
  input_.BeginFrame();
  if (held) input_.Release();
  // Scripted and queued input goes in before the systems' input hooks, so the UI handles it in the
  // same frame.
  ApplyScriptEvents();
  for (Vec2 p : queuedPresses_) input_.Press(p);
  queuedPresses_.clear();
  for (auto& s : systems_)
    if (!s->Skips(System::kInput)) s->OnInput(*this);
  tasks_.RunDue(time_.realtimeSinceStartup);
  scenes_.Update();
  // 2. First-frame steps.
  world_.RunStarts();
  // 3. Physics.
  for (auto& s : systems_)
    if (!s->Skips(System::kPhysics)) s->OnPhysics(*this, time_.deltaTime);
  // 4. Per-frame steps.
  world_.RunUpdates();
  // 5. Timed routines.
  world_.ResumeRoutines(time_.time, frame_);
  // 6. Animators.
  for (auto& s : systems_)
    if (!s->Skips(System::kAnimate)) s->OnAnimate(*this, time_.deltaTime);
  // 7. Render.
  if (ShouldRender())
    for (auto& s : systems_)
      if (!s->Skips(System::kRender)) s->OnRender(*this);
  // 8. End-of-frame waits.
  world_.ResumeEndOfFrame();
  for (auto& s : systems_)
    if (!s->Skips(System::kFrameEnd)) s->OnFrameEnd(*this);
  // 9. Destroyed objects leave.
  world_.RemoveDestroyed();

  // Adds the scaled step, so a paused game's time stands still while unscaledTime_ grows by dt.
  gameTime_ += time_.deltaTime;
  unscaledTime_ += dt;
  ++frame_;
  // Comes after the increment, because Finish compares screenshot frames with the number of
  // completed frames. A run that reaches its frame limit still returns true here and finishes on
  // the next call.
  if (quit_) Finish();
  return !quit_;
}

// Calls every system, without the Skips or ShouldRender checks that the render phase makes.
void Engine::PresentFrame() {
  for (auto& s : systems_) s->OnPresent(*this);
}

}  // namespace engine
