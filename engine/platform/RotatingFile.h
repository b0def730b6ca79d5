#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

// Appends whole lines to a file that never grows past a limit: the line that
// would pass it first moves the file aside as FILE.1 (replacing an older one),
// so at most twice the limit stays on disk. A write that fails is reported once
// through onFailure, with the system's reason, and again only after a write
// has succeeded in between. Safe to call from any thread.
class RotatingFile {
 public:
  static constexpr std::uint64_t kDefaultLimit = 1024 * 1024;

  using FailureReport = std::function<void(const std::string& message)>;
  explicit RotatingFile(std::uint64_t limit = kDefaultLimit);
  ~RotatingFile();
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Appends to file from now on (creating it); a file that cannot be opened is
  // reported at once and opened again at the next line.
  void Open(const std::filesystem::path& file, FailureReport onFailure);
  // One line; text without its newline.
  void AppendLine(std::string_view text);
  const std::filesystem::path& file() const { return file_; }

 private:
  bool OpenLocked();
  void Fail(const std::string& what, int error);
  void Close();

  const std::uint64_t limit_;
  std::mutex mutex_;
  std::filesystem::path file_;
  FailureReport onFailure_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool failing_ = false;
  bool rotationRefused_ = false;
};

}  // namespace engine
