/*
 * Appends lines through a raw descriptor, with size_ tracking the file's length so that the
 * rotation check needs no system call. Open and AppendLine hold mutex_ while they call OpenLocked,
 * Close and Fail, which take no lock themselves. The failure callback therefore runs under the
 * mutex and must not append to the same object.
 */
#include "engine/platform/RotatingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

RotatingFile::RotatingFile(std::uint64_t limit) : limit_(limit) {}

RotatingFile::~RotatingFile() {
  Close();
}

void RotatingFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RotatingFile::Open(const std::filesystem::path& file, FailureReport onFailure) {
  std::lock_guard lock(mutex_);
  Close();
  file_ = file;
  onFailure_ = std::move(onFailure);
  failing_ = false;
  rotationRefused_ = false;
  OpenLocked();
}

bool RotatingFile::OpenLocked() {
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Fail("cannot open", errno);
    return false;
  }
  // What an earlier run left in the file counts towards the limit; anything but a regular file
  // starts at 0.
  struct stat st {};
  size_ =
      ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

void RotatingFile::Fail(const std::string& what, int error) {
  if (failing_) return;
  failing_ = true;
  if (onFailure_)
    onFailure_(file_.string() + ": " + what + " (" + std::strerror(error) +
               "); its lines are lost until it can be written again");
}

void RotatingFile::AppendLine(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (file_.empty()) return;
  if (fd_ < 0 && !OpenLocked()) return;
  const std::uint64_t length = text.size() + 1;
  // With a limit of 1048576 and size_ at 1048570, a text of 5 characters takes 6 bytes and still
  // fits; one of 6 takes 7 and rotates. An empty file is not rotated, so a line longer than the
  // limit is still written.
  if (size_ > 0 && size_ + length > limit_ && !rotationRefused_) {
    // One rotation: the full file becomes FILE.1, the next lines start afresh.
    std::filesystem::path aside = file_;
    aside += ".1";
    if (::rename(file_.c_str(), aside.c_str()) != 0) {
      // The lines matter more than the limit: keep appending, say so once.
      rotationRefused_ = true;
      if (onFailure_)
        onFailure_(file_.string() + ": cannot move it aside as " + aside.filename().string() +
                   " (" + std::strerror(errno) + "); it grows past its limit");
    } else {
      // The descriptor follows the renamed file: left open, it would send the next lines into
      // FILE.1.
      Close();
      if (!OpenLocked()) return;
    }
  }
  std::string line(text);
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    // A write may take only part of the line, so the loop goes on from the first byte not yet
    // taken.
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail("cannot write", n < 0 ? errno : EIO);
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
  failing_ = false;
}

}  // namespace engine
