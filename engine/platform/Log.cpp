/*
 * Emit hands a line to the running engine's sink and then to its OnLogLine, or straight to stderr
 * without an engine. The sink writes stderr and the file under one mutex, so both keep the same
 * order of lines.
 */
#include "engine/platform/Log.h"

#include <iostream>

#include "engine/Engine.h"

namespace engine {

namespace {
void Emit(bool error, std::string_view text) {
  if (Engine* e = Engine::TryGet()) {
    e->logSink().Write(error, text);
    e->OnLogLine(error, text);
  } else {
    std::cerr << (error ? "error: " : "") << text << '\n';
  }
}
}  // namespace

void Log::Info(std::string_view text) {
  Emit(false, text);
}
void Log::Error(std::string_view text) {
  Emit(true, text);
}

void LogSink::Open(const std::filesystem::path& file) {
  // Called with mutex_ held (from Write) or before any line: stderr directly.
  file_.Open(file, [](const std::string& message) { std::cerr << "error: " << message << '\n'; });
}

void LogSink::Write(bool error, std::string_view text) {
  if (error) ++errors_;
  std::lock_guard lock(mutex_);
  // Quiet silences info lines on stderr only; the file still gets them.
  if (!quiet_ || error) std::cerr << (error ? "error: " : "") << text << '\n';
  if (error) {
    std::string line = "error: ";
    line += text;
    file_.AppendLine(line);
  } else {
    file_.AppendLine(text);
  }
}

}  // namespace engine
