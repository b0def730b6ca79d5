/*
 * Checks an address against a few schemes, then opens it in a browser tab or passes it to a
 * program started as a child process. Open records the child in running_ without waiting for it;
 * Collect later reaps the finished ones and logs those that failed. Outside the browser, true from
 * Open thus means that the program started, not that the address was shown.
 */
#include "engine/platform/UrlOpener.h"

#include <cctype>
#include <cstring>

#include "engine/platform/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace engine {

namespace {

// The scheme's letters in any case, then what must follow them.
bool HasScheme(std::string_view address, std::string_view scheme) {
  if (address.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
  return true;
}

std::string Quoted(std::string_view address) {
  std::string out = "\"";
  // A refused address may hold anything: keep the log line one line.
  for (char c : address) out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
  return out + "\"";
}

}  // namespace

bool IsOpenableUrl(std::string_view address) {
  if (!HasScheme(address, "https://") && !HasScheme(address, "http://") &&
      !HasScheme(address, "appstream:"))
    return false;
  for (char c : address)
    if (std::iscntrl(static_cast<unsigned char>(c)) || std::isspace(static_cast<unsigned char>(c)))
      return false;
  return true;
}

UrlOpener::UrlOpener(std::string program) : program_(std::move(program)) {}

UrlOpener::~UrlOpener() {
  // Does not wait: a child still running is left to go on by itself.
  Collect();
}

bool UrlOpener::Open(std::string_view address) {
  Collect();
  if (!IsOpenableUrl(address)) {
    Log::Error("cannot open " + Quoted(address) +
               ": only http, https and appstream addresses are opened");
    return false;
  }
  // A string_view need not end in a null character, which both branches below rely on.
  const std::string text(address);
#ifdef __EMSCRIPTEN__
  // The address reaches the page as a string argument, never as code.
  const int opened = EM_ASM_INT(
      {
        const tab = window.open(UTF8ToString($0), '_blank');
        if (!tab) return 0;
        tab.opener = null;
        return 1;
      },
      text.c_str());
  if (!opened) {
    Log::Error("cannot open " + Quoted(address) + ": the browser refused a new tab");
    return false;
  }
  return true;
#else
  // The argv array takes mutable char pointers, hence the copies. No shell is involved, so the
  // address stays one argument whatever characters it holds.
  std::string program = program_;
  std::string arg = text;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // The error comes back as the return value, not in errno.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Error("cannot open " + Quoted(address) + ": cannot start " + program_ + ": " +
               std::strerror(rc));
    return false;
  }
  running_.push_back({pid, text});
  return true;
#endif
}

std::size_t UrlOpener::Running() {
  Collect();
  return running_.size();
}

void UrlOpener::Collect() {
#ifndef __EMSCRIPTEN__
  std::erase_if(running_, [this](const Started& r) {
    int status = 0;
    // WNOHANG returns 0 at once for a running child. A result of -1, for a child that can no
    // longer be waited for, drops the entry without a log line.
    const pid_t done = waitpid(r.pid, &status, WNOHANG);
    if (done == 0) return false;  // still running
    if (done == r.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      Log::Error("cannot open " + Quoted(r.address) + ": " + program_ + " failed (" +
                 (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                    : std::string("ended by a signal")) +
                 ")");
    return true;
  });
#endif
}

}  // namespace engine
