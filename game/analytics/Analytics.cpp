/*
 * Fans usage events out to back ends and runs the one built on the analytics SDK.
 * AnalyticsController initializes its back ends on creation and passes an event only to those that
 * are ready. FirebaseController starts a dependency check in OnStart and becomes ready when a good
 * result reaches the main thread. Events logged before that are skipped for this back end, not
 * stored for later.
 */
#include "game/analytics/Analytics.h"

#include "engine/platform/RotatingFile.h"
#include "sdk/analytics/Analytics.h"

AnalyticsController* AnalyticsController::Instance = nullptr;

AnalyticsController::~AnalyticsController() {
  // Only the registered controller clears the pointer, so destroying a duplicate leaves the first
  // one in place.
  if (Instance == this) Instance = nullptr;
}

void AnalyticsController::OnCreate() {
  if (!Instance) Instance = this;
  for (auto& backEnd : analyticsEvents)
    if (AnalyticsEvents* b = backEnd.get()) b->Initialize();
  StartRoutine(LogGameSessionDuration());
}

engine::Routine AnalyticsController::LogGameSessionDuration() {
  // Thresholds count from the start of the application, on the real-time clock.
  for (int minutes : {5, 10, 15, 20, 30}) {
    // The clock may already be past a threshold: a controller created at minute 12 logs 5 and 10
    // without waiting for them, then waits for 15.
    co_await engine::WaitWhile(
        [minutes] { return engine::Engine::Get().RealTime() / 60.0 < minutes; });
    LogEvent("game_session_duration_" + std::to_string(minutes));
  }
}

void AnalyticsController::LogEvent(const std::string& eventName,
                                   const std::optional<AnalyticsParams>& parameters) {
  for (auto& backEnd : analyticsEvents) {
    // A back end may have been destroyed since it was listed, so the handle is resolved for each
    // event.
    AnalyticsEvents* b = backEnd.get();
    if (b && b->Ready()) b->LogEvent(eventName, parameters);
  }
}

// --- FirebaseController ---------------------------------------------------------

namespace {

std::string ToText(const AnalyticsValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  return std::get<std::string>(v);
}

}  // namespace

FirebaseController::~FirebaseController() = default;

void FirebaseController::OnStart() {
  auto& eng = engine::Engine::Get();
  const std::string depsName = eng.config().Setting("analytics-deps", "available");
  sdk::analytics::Settings settings;
  // An unknown setting counts as unavailable, so a misspelt value keeps the back end off.
  settings.checkResult = sdk::analytics::ParseStatus(depsName).value_or(
      sdk::analytics::DependencyStatus::UnavailableOther);
  settings.inlineCompletions = eng.config().Setting("workers") == "inline";
  if (!eng.config().dataDir.empty()) {
    // 1 MB and one older file; a failed write is logged once.
    auto events = std::make_shared<engine::RotatingFile>();
    events->Open(eng.config().dataDir / "analytics.jsonl",
                 [](const std::string& message) { engine::Log::Error(message); });
    // The lambda shares ownership of the file, keeping it open for as long as the SDK holds the
    // sink.
    settings.eventSink = [events](const std::string& line) { events->AppendLine(line); };
  }
  settings.clock = [] { return engine::Engine::Get().RealTime(); };
  sdk_ = std::make_shared<sdk::analytics::Analytics>(settings);

  // The check completes on the SDK's worker thread; its result reaches this
  // behaviour on the main thread, at a due time on the frame clock when headless.
  engine::MainThreadQueue& queue = eng.tasks();
  // Registered before the check starts, so it exists even if the completion is called at once.
  auto expectation = queue.Expect(eng.RealTime() + kCheckLatency);
  // The behaviour may be destroyed while the check runs; the handle then yields null and the
  // result is dropped.
  engine::Handle<FirebaseController> self(this);
  sdk_->CheckAndFixDependenciesAsync([expectation, self](sdk::analytics::DependencyStatus status) {
    engine::MainThreadQueue::Fulfil(expectation, [self, status] {
      if (FirebaseController* me = self.get())
        me->OnDependencies(status == sdk::analytics::DependencyStatus::Available,
                           sdk::analytics::StatusName(status));
    });
  });
}

void FirebaseController::OnDependencies(bool available, const std::string& statusName) {
  if (available) {
    // The default app is obtained before init is set, because Ready lets events through from then
    // on.
    sdk::analytics::App::GetDefault();
    init.store(true);
  } else {
    engine::Log::Error("Could not resolve all Firebase dependencies: " + statusName);
  }
}

void FirebaseController::LogEvent(const std::string& eventName,
                                  const std::optional<AnalyticsParams>& parameters) {
  // There is no SDK object until OnStart has run.
  if (!sdk_) return;
  auto& eng = engine::Engine::Get();
  // Absent parameters leave "params" out of the trace, while an empty map still writes an empty
  // object.
  if (!parameters) {
    sdk_->LogEvent(eventName);
    if (eng.trace().enabled()) eng.TraceEvent("analytics", {{"name", eventName}});
  } else {
    std::vector<sdk::analytics::Parameter> array;
    engine::TraceFields params = engine::TraceFields::object();
    for (const auto& [key, value] : *parameters) {
      // Numbers are sent as text, so an integer 3 becomes "3" for both the SDK and the trace.
      array.push_back({key, ToText(value)});
      params[key] = ToText(value);
    }
    sdk_->LogEvent(eventName, array);
    if (eng.trace().enabled())
      eng.TraceEvent("analytics", {{"name", eventName}, {"params", params}});
  }
  engine::Log::Info("Analytics event: " + eventName);
}
