#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

using TraceFields = nlohmann::ordered_json;

// --trace: one flat JSON object per line, stamped with the frame and the game
// time at the start of that frame, so tests and bots can read what happened.
class Trace {
 public:
  bool Open(const std::string& path);
  bool enabled() const { return enabled_; }
  // Whether a line could not be written (a full disk), and the first reason.
  bool failed() const { return failed_; }
  std::string failure() const;
  // fields: a JSON object whose members follow "frame", "t" and "ev".
  void Write(std::string_view kind, const TraceFields& fields, std::uint64_t frame, double t);
  // The line Write writes, without its newline.
  static std::string Line(std::string_view kind, const TraceFields& fields, std::uint64_t frame,
                          double t);

  // A float as the shortest decimal that reads back to it, as a JSON number.
  static nlohmann::ordered_json Number(float v);

 private:
  mutable std::mutex mutex_;
  std::ofstream out_;
  bool enabled_ = false;
  std::atomic<bool> failed_{false};
  std::string failure_;
};

}  // namespace engine
