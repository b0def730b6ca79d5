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
  std::lock_guard lock(mutex_);
  file_.open(file, std::ios::app);
}

void LogSink::Write(bool error, std::string_view text) {
  if (error) ++errors_;
  std::lock_guard lock(mutex_);
  if (!quiet_ || error) std::cerr << (error ? "error: " : "") << text << '\n';
  if (file_) {
    file_ << (error ? "error: " : "") << text << '\n';
    file_.flush();
  }
}

}  // namespace engine
