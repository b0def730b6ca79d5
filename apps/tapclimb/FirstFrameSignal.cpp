/*
 * Writes one byte to an inherited descriptor at the first finished frame, then closes it and stays
 * idle for the rest of the run.
 */
#include "apps/tapclimb/FirstFrameSignal.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/Engine.h"

namespace tapclimb {

namespace {

class FirstFrameSignal final : public engine::System {
 public:
  explicit FirstFrameSignal(int fd) : fd_(fd) {}
  void OnFrameEnd(engine::Engine& engine) override {
    if (engine.headless()) Send();
  }
  void OnPresent(engine::Engine&) override { Send(); }

 private:
  void Send() {
    // Both hooks fire again on later frames; the -1 set after closing keeps the number, which may
    // since be reused, from being written to.
    if (fd_ < 0) return;
    const char byte = 1;
    if (::write(fd_, &byte, 1) < 0) {
      // The measuring side went away: nothing to tell.
    }
    ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

}  // namespace

std::unique_ptr<engine::System> MakeFirstFrameSignal() {
  const char* value = std::getenv("TAPCLIMB_FIRST_FRAME_FD");
  if (!value || !*value) return nullptr;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  // Refuses trailing text such as "3x"; the upper bound also catches overflow, which strtol
  // returns as its largest value.
  if (*end != '\0' || fd < 0 || fd > 1 << 20) return nullptr;
  return std::make_unique<FirstFrameSignal>(static_cast<int>(fd));
}

}  // namespace tapclimb
