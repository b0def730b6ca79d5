#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// An in-process stand-in for a mobile analytics SDK: an asynchronous dependency
// check that completes on a worker thread, a default application instance, and
// event logging by name with string parameters. Each event goes, as one JSON
// object on a line, to the sink the application gives it (a local file standing
// in for the back end). Standard library only.
namespace sdk::analytics {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdateRequired,
  UnavailableOther,
};

// "available", "unavailable-disabled", ...
std::string StatusName(DependencyStatus status);
std::optional<DependencyStatus> ParseStatus(const std::string& name);
std::vector<std::string> StatusNames();

struct Parameter {
  std::string name;
  std::string value;
};

// How the stand-in behaves; set once before use.
struct Settings {
  DependencyStatus checkResult = DependencyStatus::Available;
  // Where events go, one line each without its newline; empty: nowhere.
  std::function<void(const std::string& line)> eventSink;
  // Seconds since start on the real-time clock, for the events' "time".
  std::function<double()> clock;
  // Completions run on the calling thread instead of a worker (for a process that forks).
  bool inlineCompletions = false;
};

// The SDK's default application instance, created on first request.
class App {
 public:
  static App& GetDefault();
  bool created() const { return true; }

 private:
  App() = default;
};

class Analytics {
 public:
  explicit Analytics(Settings settings);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Checks (and would fix) the dependencies; completion runs on a worker thread.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> completion);
  void LogEvent(const std::string& name);
  void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);

 private:
  void Append(const std::string& name, const std::vector<Parameter>* parameters);

  Settings settings_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace sdk::analytics
