#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "engine/platform/RotatingFile.h"

namespace engine {

// Debug log lines: stderr, the log file (tapclimb.log, 1 MB and one older
// tapclimb.log.1) and the trace.
// Safe to call from any thread; without an engine, lines go to stderr only.
class Log {
 public:
  static void Info(std::string_view text);
  static void Error(std::string_view text);
};

// The engine's log sink, owned by the engine.
class LogSink {
 public:
  // Appends to the log file from now on; a file that cannot be written is
  // reported once on stderr, which keeps every line.
  void Open(const std::filesystem::path& file);
  void Write(bool error, std::string_view text);
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  // Error lines written so far (tools fail a command that logged one).
  std::size_t errorCount() const { return errors_.load(); }

 private:
  std::atomic<std::size_t> errors_{0};
  std::mutex mutex_;
  RotatingFile file_;
  bool quiet_ = false;
};

}  // namespace engine
