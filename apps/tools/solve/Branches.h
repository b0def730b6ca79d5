#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace solve {

// What one tried branch of the climb came to.
struct Outcome {
  int survived = 0;       // frames the ball lived through
  float endY = 0;         // ball height at the branch's end
  bool complete = false;  // reached the level end (or the target height)
  int completeAt = 0;     // frames until then
};

// Whether fork() may copy this process now: only while it runs no thread but
// this one (a copied process would hold locks of threads it does not have).
bool SingleThreaded();

// Runs each job in a forked copy of this process, so that every job starts
// from the present state; up to `parallel` copies at a time. A copy that dies
// gives nullopt. The caller checks SingleThreaded() first.
std::vector<std::optional<Outcome>> RunForked(const std::vector<std::function<Outcome()>>& jobs,
                                              int parallel);

// Runs one job in a forked copy of this process and returns the bytes it
// gave back; nullopt where the copy could not start or died. The caller
// checks SingleThreaded() first.
std::optional<std::string> RunInCopy(const std::function<std::string()>& job);

}  // namespace solve
