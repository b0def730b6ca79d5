#include "apps/tools/solve/Branches.h"

#include <sys/wait.h>
#include <unistd.h>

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

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::size_t index = 0;
};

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

std::optional<Outcome> Collect(const Child& child) {
  Outcome out;
  const bool ok = ReadAll(child.fd, &out, sizeof out);
  ::close(child.fd);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::vector<std::optional<Outcome>> RunForked(const std::vector<std::function<Outcome()>>& jobs,
                                              int parallel) {
  std::vector<std::optional<Outcome>> results(jobs.size());
  std::vector<Child> running;
  std::fflush(nullptr);  // a copy must not write out this process's buffered output again
  auto reapOldest = [&] {
    results[running.front().index] = Collect(running.front());
    running.erase(running.begin());
  };
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (static_cast<int>(running.size()) >= parallel) reapOldest();
    int fds[2];
    if (::pipe(fds) != 0) {
      std::perror("tapclimb-solve: pipe");
      continue;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("tapclimb-solve: fork");
      ::close(fds[0]);
      ::close(fds[1]);
      continue;
    }
    if (pid == 0) {
      ::close(fds[0]);
      const Outcome out = jobs[i]();
      const ssize_t n = ::write(fds[1], &out, sizeof out);
      // _exit: the copy shares the parent's files and must run no destructors.
      ::_exit(n == static_cast<ssize_t>(sizeof out) ? 0 : 1);
    }
    ::close(fds[1]);
    running.push_back({pid, fds[0], i});
  }
  while (!running.empty()) reapOldest();
  return results;
}

}  // namespace solve
