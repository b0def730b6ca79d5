/*
 * The SIGTERM handler only sets a flag, which TerminationRequested reads without clearing.
 */
#include "engine/platform/Termination.h"

#include <csignal>

namespace engine {

namespace {

volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void OnTerminationSignal(int) {
  terminationRequested = 1;
}

}  // namespace

void CatchTerminationSignal() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Blocking reads and writes resume after the signal instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}

bool TerminationRequested() {
  return terminationRequested != 0;
}

}  // namespace engine
