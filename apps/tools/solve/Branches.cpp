#include "apps/tools/solve/Branches.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace solve {

bool SingleThreaded() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8)) == 1;
  return false;
}

namespace {

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A forked copy running a job, whose bytes come back through a pipe.
struct Copy {
  pid_t pid = -1;  // below 0: the copy could not start
  int fd = -1;
};

Copy StartCopy(const std::function<std::string()>& job) {
  int fds[2];
  if (::pipe(fds) != 0) {
    std::perror("tapclimb-solve: pipe");
    return {};
  }
  std::fflush(nullptr);  // a copy must not write out this process's buffered output again
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("tapclimb-solve: fork");
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    ::close(fds[0]);
    const std::string bytes = job();
    const std::uint64_t size = bytes.size();
    const bool sent = WriteAll(fds[1], &size, sizeof size) && WriteAll(fds[1], bytes.data(), size);
    // _exit: the copy shares the parent's files and must run no destructors.
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

std::optional<std::string> FinishCopy(const Copy& copy) {
  if (copy.pid < 0) return std::nullopt;
  std::uint64_t size = 0;
  std::string bytes;
  bool ok = ReadAll(copy.fd, &size, sizeof size);
  if (ok) {
    bytes.resize(size);
    ok = size == 0 || ReadAll(copy.fd, bytes.data(), size);
  }
  ::close(copy.fd);
  int status = 0;
  ::waitpid(copy.pid, &status, 0);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return bytes;
}

using Results = std::vector<std::optional<Outcome>>;
constexpr std::size_t kEncoded = 1 + sizeof(Outcome);

std::string Encode(const Results& results, std::size_t lo, std::size_t hi) {
  std::string bytes;
  for (std::size_t i = lo; i < hi; ++i) {
    bytes.push_back(results[i] ? 1 : 0);
    const Outcome out = results[i].value_or(Outcome{});
    bytes.append(reinterpret_cast<const char*>(&out), sizeof out);
  }
  return bytes;
}

void Decode(const std::string& bytes, Results& results, std::size_t lo) {
  for (std::size_t i = 0; (i + 1) * kEncoded <= bytes.size(); ++i) {
    const char* at = bytes.data() + i * kEncoded;
    if (at[0] == 0) continue;
    Outcome out;
    std::memcpy(&out, at + 1, sizeof out);
    results[lo + i] = out;
  }
}

// Jobs [lo, hi) from the present state: the upper half in a forked copy
// (which splits its half again), the lower half here. A fork copies the
// whole process, which is slow on some machines, so copies fork copies
// instead of one process forking them all in turn.
void RunTree(const std::vector<std::function<Outcome()>>& jobs, std::size_t lo, std::size_t hi,
             Results& results) {
  if (hi - lo == 1) {
    results[lo] = jobs[lo]();
    return;
  }
  const std::size_t mid = lo + (hi - lo) / 2;
  const Copy upper = StartCopy([&] {
    RunTree(jobs, mid, hi, results);
    return Encode(results, mid, hi);
  });
  RunTree(jobs, lo, mid, results);
  // A copy that could not start or died leaves the upper half unknown.
  if (const auto bytes = FinishCopy(upper)) Decode(*bytes, results, mid);
}

}  // namespace

std::vector<std::optional<Outcome>> RunForked(const std::vector<std::function<Outcome()>>& jobs,
                                              int parallel) {
  Results results(jobs.size());
  const auto batch = static_cast<std::size_t>(std::max(parallel, 1));
  for (std::size_t lo = 0; lo < jobs.size(); lo += batch) {
    // Every job runs in a copy, so that none changes this process's state.
    const std::size_t hi = std::min(jobs.size(), lo + batch);
    const auto bytes = RunInCopy([&] {
      RunTree(jobs, lo, hi, results);
      return Encode(results, lo, hi);
    });
    if (bytes && bytes->size() == (hi - lo) * kEncoded) Decode(*bytes, results, lo);
  }
  return results;
}

std::optional<std::string> RunInCopy(const std::function<std::string()>& job) {
  return FinishCopy(StartCopy(job));
}

}  // namespace solve
