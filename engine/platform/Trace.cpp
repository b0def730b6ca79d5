#include "engine/platform/Trace.h"

#include <charconv>

namespace engine {

bool Trace::Open(const std::string& path) {
  out_.open(path, std::ios::trunc);
  enabled_ = static_cast<bool>(out_);
  return enabled_;
}

void Trace::Write(std::string_view kind, const TraceFields& fields, std::uint64_t frame, double t) {
  if (!enabled_) return;
  nlohmann::ordered_json line;
  line["frame"] = frame;
  line["t"] = t;
  line["ev"] = kind;
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  std::lock_guard lock(mutex_);
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}

nlohmann::ordered_json Trace::Number(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::stod(std::string(buf, res.ptr));
}

}  // namespace engine
