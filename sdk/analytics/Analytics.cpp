/*
 * Answers a dependency check with a preset status and turns each logged event into one JSON line
 * for the application's sink. Both LogEvent overloads meet in Append, which builds the line
 * unlocked and takes the mutex only to pass it on. The same mutex guards the list of check
 * threads, which the destructor joins.
 */
#include "sdk/analytics/Analytics.h"

#include <cstdio>
#include <sstream>

namespace sdk::analytics {

namespace {

// One table serves both directions of translation, so a new status needs a row here to be parsed
// or listed.
constexpr std::pair<DependencyStatus, const char*> kNames[] = {
    {DependencyStatus::Available, "available"},
    {DependencyStatus::UnavailableDisabled, "unavailable-disabled"},
    {DependencyStatus::UnavailableInvalid, "unavailable-invalid"},
    {DependencyStatus::UnavailableMissing, "unavailable-missing"},
    {DependencyStatus::UnavailablePermission, "unavailable-permission"},
    {DependencyStatus::UnavailableUpdating, "unavailable-updating"},
    {DependencyStatus::UnavailableUpdateRequired, "unavailable-update-required"},
    {DependencyStatus::UnavailableOther, "unavailable-other"},
};

std::string Quote(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that bytes of 0x80 and above do not compare as negative below; they pass through
  // unchanged, which keeps UTF-8 text intact.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string StatusName(DependencyStatus status) {
  for (auto& [s, n] : kNames)
    if (s == status) return n;
  return "unavailable-other";
}

std::optional<DependencyStatus> ParseStatus(const std::string& name) {
  for (auto& [s, n] : kNames)
    if (name == n) return s;
  return std::nullopt;
}

std::vector<std::string> StatusNames() {
  std::vector<std::string> out;
  for (auto& [s, n] : kNames) out.push_back(n);
  return out;
}

App& App::GetDefault() {
  static App instance;
  return instance;
}

Analytics::Analytics(Settings settings) : settings_(std::move(settings)) {}

Analytics::~Analytics() {
  // Blocks until every completion has returned.
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> completion) {
  const DependencyStatus result = settings_.checkResult;
  if (settings_.inlineCompletions) {
    if (completion) completion(result);
    return;
  }
  std::lock_guard lock(mutex_);
  // The thread captures copies and never touches this object. It stays in the list after
  // finishing, until the destructor joins it.
  workers_.emplace_back([completion = std::move(completion), result] {
    if (completion) completion(result);
  });
}

void Analytics::LogEvent(const std::string& name) {
  Append(name, nullptr);
}

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  Append(name, &parameters);
}

void Analytics::Append(const std::string& name, const std::vector<Parameter>* parameters) {
  if (!settings_.eventSink) return;
  std::ostringstream line;
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", settings_.clock ? settings_.clock() : 0.0);
  // An event "start" at 1.5 with level 3 gives
  // {"time":1.500000,"name":"start","params":{"level":"3"}}. Parameter values are always quoted,
  // numbers included.
  line << "{\"time\":" << time << ",\"name\":" << Quote(name);
  if (parameters) {
    line << ",\"params\":{";
    bool first = true;
    for (const auto& p : *parameters) {
      line << (first ? "" : ",") << Quote(p.name) << ":" << Quote(p.value);
      first = false;
    }
    line << "}";
  }
  line << "}";
  // Keeps lines from different threads apart. The sink runs under this lock, so it must not log to
  // the same object.
  std::lock_guard lock(mutex_);
  settings_.eventSink(line.str());
}

}  // namespace sdk::analytics
