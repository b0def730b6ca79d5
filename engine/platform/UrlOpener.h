#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whether an address may be handed to the platform: an http or https page, or an
// appstream: page of the software centre, with something after the scheme and
// no whitespace or control characters anywhere.
bool IsOpenableUrl(std::string_view address);

// Opens addresses in the platform's handler: on the desktop its opener program,
// started directly with the address as its only argument (never through a
// shell, so nothing in the address is interpreted); on the web a new browser
// tab. Every failure, a refused address included, is one log line.
class UrlOpener {
 public:
  // The desktop's opener, found on the PATH.
  static constexpr const char* kDefaultProgram = "xdg-open";

  explicit UrlOpener(std::string program = kDefaultProgram);
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // True when the address was handed over. An opener that starts but then
  // fails is reported when the next address is opened or this object goes
  // (without waiting for one still running: a desktop's opener may stay until
  // the page is closed).
  bool Open(std::string_view address);
  // Openers still running, after collecting (and reporting) those that ended.
  std::size_t Running();

 private:
  // Collects the openers that have finished, reporting those that failed.
  void Collect();

  struct Started {
    int pid;
    std::string address;
  };
  std::string program_;
  std::vector<Started> running_;  // openers not yet collected
};

}  // namespace engine
