#include "apps/tools/solve/Branches.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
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

}  // namespace

namespace {

// Jobs [lo, hi) from the present state: the upper half in a forked copy
// (which splits its half again), the lower half here. A fork copies the
// whole process, which is slow on some machines, so copies fork copies
// instead of one process forking them all in turn.
void RunTree(const std::vector<std::function<Outcome()>>& jobs, std::size_t lo, std::size_t hi,
             std::vector<std::optional<Outcome>>& results) {
  if (hi - lo == 1) {
    results[lo] = jobs[lo]();
    return;
  }
  const std::size_t mid = lo + (hi - lo) / 2;
  int fds[2];
  pid_t pid = -1;
  if (::pipe(fds) != 0) {
    std::perror("tapclimb-solve: pipe");
  } else {
    std::fflush(nullptr);  // a copy must not write out this process's buffered output again
    pid = ::fork();
    if (pid < 0) {
      std::perror("tapclimb-solve: fork");
      ::close(fds[0]);
      ::close(fds[1]);
    }
  }
  if (pid == 0) {
    ::close(fds[0]);
    RunTree(jobs, mid, hi, results);
    bool sent = true;
    for (std::size_t i = mid; i < hi && sent; ++i) {
      const char have = results[i] ? 1 : 0;
      const Outcome out = results[i].value_or(Outcome{});
      sent = WriteAll(fds[1], &have, 1) && WriteAll(fds[1], &out, sizeof out);
    }
    // _exit: the copy shares the parent's files and must run no destructors.
    ::_exit(sent ? 0 : 1);
  }
  RunTree(jobs, lo, mid, results);
  if (pid < 0) return;  // the upper half stays unknown
  ::close(fds[1]);
  for (std::size_t i = mid; i < hi; ++i) {
    char have = 0;
    Outcome out;
    if (!ReadAll(fds[0], &have, 1) || !ReadAll(fds[0], &out, sizeof out)) break;
    if (have) results[i] = out;
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

std::vector<std::optional<Outcome>> RunForked(const std::vector<std::function<Outcome()>>& jobs,
                                              int parallel) {
  std::vector<std::optional<Outcome>> results(jobs.size());
  const auto batch = static_cast<std::size_t>(std::max(parallel, 1));
  for (std::size_t lo = 0; lo < jobs.size(); lo += batch) {
    // Every job runs in a copy, so that none changes this process's state.
    const std::size_t hi = std::min(jobs.size(), lo + batch);
    std::vector<std::function<Outcome()>> part(jobs.begin() + static_cast<std::ptrdiff_t>(lo),
                                               jobs.begin() + static_cast<std::ptrdiff_t>(hi));
    const auto got = RunInCopy([&part] {
      std::vector<std::optional<Outcome>> local(part.size());
      RunTree(part, 0, part.size(), local);
      std::string bytes;
      for (const auto& r : local) {
        bytes.push_back(r ? 1 : 0);
        const Outcome out = r.value_or(Outcome{});
        bytes.append(reinterpret_cast<const char*>(&out), sizeof out);
      }
      return bytes;
    });
    if (!got || got->size() != part.size() * (1 + sizeof(Outcome))) continue;
    for (std::size_t i = 0; i < part.size(); ++i) {
      const char* at = got->data() + i * (1 + sizeof(Outcome));
      if (at[0] == 0) continue;
      Outcome out;
      std::memcpy(&out, at + 1, sizeof out);
      results[lo + i] = out;
    }
  }
  return results;
}

std::optional<std::string> RunInCopy(const std::function<std::string()>& job) {
  int fds[2];
  if (::pipe(fds) != 0) {
    std::perror("tapclimb-solve: pipe");
    return std::nullopt;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("tapclimb-solve: fork");
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const std::string bytes = job();
    const std::uint64_t size = bytes.size();
    const bool sent = WriteAll(fds[1], &size, sizeof size) && WriteAll(fds[1], bytes.data(), size);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  std::uint64_t size = 0;
  std::string bytes;
  bool ok = ReadAll(fds[0], &size, sizeof size);
  if (ok) {
    bytes.resize(size);
    ok = size == 0 || ReadAll(fds[0], bytes.data(), size);
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return bytes;
}

}  // namespace solve
