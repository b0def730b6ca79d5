#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

// Logs each distinct problem of one component once, so that a piece missing from
// the scene is named without flooding the log every frame. A copy (a template
// instance) starts with nothing reported.
class ReportOnce {
 public:
  ReportOnce() = default;
  ReportOnce(const ReportOnce&) {}
  ReportOnce& operator=(const ReportOnce&) { return *this; }

  void Error(const std::string& message) {
    if (std::find(seen_.begin(), seen_.end(), message) != seen_.end()) return;
    seen_.push_back(message);
    engine::Log::Error(message);
  }

 private:
  std::vector<std::string> seen_;
};
