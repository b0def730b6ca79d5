/*
 * Turns events into JSON lines and flushes each to the file. Write does nothing until Open has
 * succeeded; it builds the line before taking the mutex, which guards the stream and the failure
 * text.
 */
#include "engine/platform/Trace.h"

#include <cerrno>
#include <cstring>

#include "engine/text/NumberText.h"

namespace engine {

bool Trace::Open(const std::string& path) {
  out_.open(path, std::ios::trunc);
  enabled_ = static_cast<bool>(out_);
  return enabled_;
}

std::string Trace::Line(std::string_view kind, const TraceFields& fields, std::uint64_t frame,
                        double t) {
  nlohmann::ordered_json line;
  line["frame"] = frame;
  line["t"] = t;
  line["ev"] = kind;
  // A field named like a stamp, such as "t", replaces that stamp's value.
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  // Invalid UTF-8 is replaced, where the default handler would throw.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Trace::Write(std::string_view kind, const TraceFields& fields, std::uint64_t frame, double t) {
  if (!enabled_) return;
  const std::string line = Line(kind, fields, frame, t);
  std::lock_guard lock(mutex_);
  out_ << line << '\n';
  out_.flush();
  if (!out_ && !failed_) {
    failed_ = true;
    failure_ = std::string("a line could not be written: ") + std::strerror(errno);
  }
}

std::string Trace::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

nlohmann::ordered_json Trace::Number(float v) {
  // The float's shortest text, held as the double that reads as that text.
  double d = 0;
  // Casting 0.1f straight to double would print 0.10000000149011612; going through "0.1" keeps it
  // short.
  ParseNumber(ShortestText(v), d);
  return d;
}

}  // namespace engine
