/*
 * Puts text on the disk, either in place of an existing file or under a name that must still be
 * free. Both public functions go through CreateAndWrite, which hands back an errno value and a
 * short phrase that they join to the path as the error message. When replacing, the temporary name
 * is cleared before the write, because the exclusive create fails while anything holds that name.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) {
  return std::strerror(err);
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked: with 10 left and n = 4, p moves on by 4 and the next
    // call offers the other 6.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Creates, writes and syncs a new file; false with the reason of the call that
// failed. The file is removed again on failure.
bool CreateAndWrite(const fs::path& file, std::string_view text, int& err, std::string& what) {
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    err = errno;
    what = "cannot be created";
    return false;
  }
  bool ok = true;
  if (!WriteAll(fd, text)) {
    ok = false;
    what = "cannot be written";
  } else if (::fsync(fd) != 0) {
    ok = false;
    what = "cannot be flushed to the disk";
  }
  // Saved before close and unlink run, since either may overwrite errno.
  if (!ok) err = errno;
  // close can report a write error that came late; an earlier failure keeps its own reason.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
    what = "cannot be written";
  }
  if (!ok) ::unlink(file.c_str());
  return ok;
}

}  // namespace

bool WriteFileAtomically(const fs::path& file, std::string_view text, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // rename cannot cross filesystems, so the temporary name stays in the target's folder.
  fs::path temp = file;
  temp += ".tmp";
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    error = temp.string() + ": a stale temporary file cannot be removed: " + Reason(errno);
    return false;
  }
  int err = 0;
  std::string what;
  if (!CreateAndWrite(temp, text, err, what)) {
    error = temp.string() + ": " + what + ": " + Reason(err);
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    error = file.string() + ": cannot be replaced: " + Reason(err);
    return false;
  }
  // The rename lasts only once the folder itself is on the disk.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool WriteNewFile(const fs::path& file, std::string_view text, bool& exists, std::string& error) {
  int err = 0;
  std::string what;
  exists = false;
  if (CreateAndWrite(file, text, err, what)) return true;
  // EEXIST comes from the exclusive create, so a failed write or flush leaves exists false.
  exists = err == EEXIST;
  error = file.string() + ": " + what + ": " + Reason(err);
  return false;
}

}  // namespace engine
