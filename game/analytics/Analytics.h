#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/Engine.h"

namespace sdk::analytics {
class Analytics;
}

// An event parameter value; the game passes 32-bit integers.
using AnalyticsValue = std::variant<std::int32_t, std::string>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

// An analytics back end.
class AnalyticsEvents : public engine::Behaviour {
 public:
  virtual bool Ready() = 0;
  virtual void Initialize() = 0;
  virtual void LogEvent(const std::string& eventName,
                        const std::optional<AnalyticsParams>& parameters) = 0;
};

// The single entry for usage events; also logs the running-time milestones.
class AnalyticsController : public engine::Behaviour {
  ENGINE_COMPONENT(AnalyticsController)
 public:
  AnalyticsController() = default;
  AnalyticsController(const AnalyticsController& o)
      : engine::Behaviour(o), analyticsEvents(o.analyticsEvents) {}
  ~AnalyticsController() override;

  static AnalyticsController* Instance;
  std::vector<engine::Handle<AnalyticsEvents>> analyticsEvents;

  void LogEvent(const std::string& eventName,
                const std::optional<AnalyticsParams>& parameters = std::nullopt);
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, analyticsEvents); }

 protected:
  void OnCreate() override;

 private:
  engine::Routine LogGameSessionDuration();
};

// The back end over the analytics SDK stand-in.
class FirebaseController : public AnalyticsEvents {
  ENGINE_COMPONENT(FirebaseController)
 public:
  FirebaseController() = default;
  FirebaseController(const FirebaseController& o) : AnalyticsEvents(o) {}
  ~FirebaseController() override;

  bool Ready() override { return init.load(); }
  void Initialize() override { init.store(false); }
  void LogEvent(const std::string& eventName,
                const std::optional<AnalyticsParams>& parameters) override;

  std::atomic<bool> init{false};
  // Nominal time the dependency check takes, on the frame clock when headless.
  static constexpr double kCheckLatency = 0.2;

 protected:
  void OnStart() override;

 private:
  void OnDependencies(bool available, const std::string& statusName);
  std::shared_ptr<sdk::analytics::Analytics> sdk_;
};
