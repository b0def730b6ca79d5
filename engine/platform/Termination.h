#pragma once

namespace engine {

// SIGTERM (the desktop session ending, a service manager stopping the game)
// asks every engine of the process to quit at its next frame, as a closed
// window does, so that the quit path keeps the player's progress; without it
// the process would simply end. Installed once by the application.
void CatchTerminationSignal();
// Whether SIGTERM has come (it stays so for the rest of the process).
bool TerminationRequested();
// The exit code of a run that SIGTERM ended: the shell's 128 + the signal.
inline constexpr int kTerminatedExitCode = 128 + 15;

}  // namespace engine
