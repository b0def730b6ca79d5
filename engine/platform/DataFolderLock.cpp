/*
 * Holding the lock means holding fd_: Acquire puts an exclusive flock on the folder's own
 * descriptor and keeps it open, and the destructor closes it.
 */
#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                std::string& error) {
  std::error_code ec;
  // A failure is not reported here: the open below then fails too, and its errno gives the reason.
  std::filesystem::create_directories(folder, ec);
  // The folder itself is locked: no lock file to leave behind.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = folder.string() + ": cannot be opened to lock it: " + std::strerror(errno);
    return Outcome::Unlockable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Outcome::Taken;
    error = folder.string() + ": cannot be locked: " + std::strerror(err);
    return Outcome::Unlockable;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Outcome::Held;
}

}  // namespace engine
