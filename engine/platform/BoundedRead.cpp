/*
 * Reads regular files, whole or just their two ends, within a byte limit set by the kind of file.
 * Both public functions start with OpenRegular, which checks type and size on the open descriptor
 * and passes that descriptor on, so the path is not looked up again between check and read. They
 * then own it through a FileDescriptor, which closes it on each way out. Failures come back as a
 * ReadOutcome with a message built from the path and the kind's name.
 */
#include "engine/platform/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

const char* TypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Size(std::uint64_t bytes) {
  // Whole multiples are shortened and the rest printed exactly, so no limit is shown rounded:
  // 1048576 gives "1 MB", 1048577 gives "1048577 bytes".
  if (bytes >= file_kinds::kMiB && bytes % file_kinds::kMiB == 0)
    return std::to_string(bytes / file_kinds::kMiB) + " MB";
  return std::to_string(bytes) + " bytes";
}

// "a scene file", "an input script".
std::string WithArticle(std::string_view what) {
  const bool vowel =
      !what.empty() && std::string_view("aeiou").find(what[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(what);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable, as two owners would close the same descriptor twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: with fd_ at -1 the destructor closes nothing, and the caller must close
  // the returned descriptor.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Opens a regular file of at most kind.maxBytes bytes without blocking; its
// size from the open descriptor (so that what is checked is what is read).
ReadOutcome OpenRegular(const std::filesystem::path& file, const FileKind& kind, int& fdOut,
                        std::uint64_t& size, std::string& error) {
  const std::string name = file.string();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Kept at once, because building the message may change errno before the ENOENT test below.
    const int err = errno;
    error = name + ": cannot open the " + std::string(kind.what) + ": " + std::strerror(err);
    return err == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
  }
  // From here each early return closes the descriptor; only the release at the end lets it outlive
  // this function.
  FileDescriptor guard(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = name + ": cannot read the " + std::string(kind.what) + ": " + std::strerror(errno);
    return ReadOutcome::Failed;
  }
  // The type is tested before the size, since st_size is a dependable byte count for regular files
  // but not for devices or pipes.
  if (!S_ISREG(st.st_mode)) {
    error = name + ": is " + TypeName(st.st_mode) + ", not " + WithArticle(kind.what);
    return ReadOutcome::NotAFile;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kind.maxBytes) {
    error = name + ": is " + std::to_string(st.st_size) + " bytes, more than the " +
            Size(kind.maxBytes) + " " + WithArticle(kind.what) + " may have";
    return ReadOutcome::TooLarge;
  }
  // size and fdOut are set only on success, so callers must not use them after any other outcome.
  size = static_cast<std::uint64_t>(st.st_size);
  fdOut = guard.release();
  return ReadOutcome::Read;
}

// Reads exactly out.size() bytes at offset (fewer only at the end of the file).
bool ReadAt(int fd, std::uint64_t offset, std::string& out) {
  // pread takes its own offset and leaves the file position alone, so head and tail can be read in
  // either order. A short read just goes round again from offset + got.
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n =
        ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The file ended sooner than expected, as when it shrank after fstat; the resize below drops
    // the unread bytes.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

}  // namespace

ReadOutcome ReadRegularFileEnds(const std::filesystem::path& file, const FileKind& kind,
                                std::size_t headBytes, std::size_t tailBytes, std::string& head,
                                std::string& tail, std::uint64_t& size, std::string& error) {
  head.clear();
  tail.clear();
  int raw = -1;
  if (const ReadOutcome r = OpenRegular(file, kind, raw, size, error); r != ReadOutcome::Read)
    return r;
  const FileDescriptor fd(raw);
  head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(headBytes, size)));
  // Head and tail may overlap. With 64 bytes asked for at each end, a 100-byte file gives head
  // 0-63 and tail 36-99; a 50-byte file gives all 50 in both, as the start is held at 0 instead of
  // wrapping below it.
  const std::uint64_t tailStart = size > tailBytes ? size - tailBytes : 0;
  tail.resize(static_cast<std::size_t>(size - tailStart));
  if (!ReadAt(fd.get(), 0, head) || !ReadAt(fd.get(), tailStart, tail)) {
    error =
        file.string() + ": cannot read the " + std::string(kind.what) + ": " + std::strerror(errno);
    head.clear();
    tail.clear();
    return ReadOutcome::Failed;
  }
  return ReadOutcome::Read;
}

ReadOutcome ReadRegularFile(const std::filesystem::path& file, const FileKind& kind,
                            std::string& out, std::string& error) {
  out.clear();
  const std::string name = file.string();
  int raw = -1;
  std::uint64_t size = 0;
  if (const ReadOutcome r = OpenRegular(file, kind, raw, size, error); r != ReadOutcome::Read)
    return r;
  const FileDescriptor fd(raw);
  auto tooLarge = [&](const std::string& what) {
    error = name + ": is " + what + ", more than the " + Size(kind.maxBytes) + " " +
            WithArticle(kind.what) + " may have";
    out.clear();
    return ReadOutcome::TooLarge;
  };
  // The size is a hint: the file may change while it is read. One byte more
  // than the limit is asked for, so that growth past it is seen.
  out.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  for (;;) {
    // A full buffer must grow before the next read, because a request for 0 bytes returns 0 and
    // would pass for the end of the file. An empty file thus starts with 4096 bytes. With a 1 MiB
    // limit, a file of exactly 1048576 bytes grows the buffer to 1048577: a read of 0 then means
    // it fits, while one more byte fills the buffer and gives TooLarge.
    if (got == out.size()) {
      if (out.size() > kind.maxBytes) return tooLarge("over the limit");
      out.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(kind.maxBytes + 1, std::max<std::size_t>(4096, out.size() * 2))));
    }
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = name + ": cannot read the " + std::string(kind.what) + ": " + std::strerror(errno);
      out.clear();
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the spare room left by the last growth, so out holds just the bytes read.
  out.resize(got);
  if (got > kind.maxBytes) return tooLarge("over the limit");
  return ReadOutcome::Read;
}

}  // namespace engine
