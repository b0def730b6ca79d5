#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What a file is read as, and the most bytes a file of that kind may have:
// far above any real one, low enough that a wrong or hostile file cannot take
// the memory of the machine.
struct FileKind {
  std::string_view what;  // "preference file", for messages
  std::uint64_t maxBytes;
};

namespace file_kinds {
inline constexpr std::uint64_t kMiB = 1024 * 1024;
inline constexpr FileKind kPreferences{"preference file", 1 * kMiB};
inline constexpr FileKind kAdsSettings{"ads settings file", 1 * kMiB};
inline constexpr FileKind kScene{"scene file", 16 * kMiB};
inline constexpr FileKind kTemplate{"template file", 16 * kMiB};
inline constexpr FileKind kAnimation{"animation controller file", 16 * kMiB};
inline constexpr FileKind kSprite{"sprite file", 16 * kMiB};
inline constexpr FileKind kLevelText{"level text file", 16 * kMiB};
inline constexpr FileKind kInputScript{"input script", 64 * kMiB};
inline constexpr FileKind kSound{"sound file", 64 * kMiB};
}  // namespace file_kinds

enum class ReadOutcome {
  Read,
  Missing,   // no such file (ENOENT)
  NotAFile,  // a folder, FIFO, device or socket: never read (a FIFO would block)
  TooLarge,  // over the kind's limit
  Failed,    // it exists but cannot be opened or read (permissions, I/O error)
};

// The whole of a regular file of at most kind.maxBytes bytes, into out. Opens
// without blocking, checks the type of what it opened, and reads no more than
// the limit allows, so neither a FIFO, a link to a device nor a file that grows
// while it is read can hang or exhaust the reader. Anything but Read comes with
// a message that names the file and what is wrong.
ReadOutcome ReadRegularFile(const std::filesystem::path& file, const FileKind& kind,
                            std::string& out, std::string& error);

// Only the first headBytes and the last tailBytes of such a file (each the
// whole file when it is shorter), and its size: for formats whose header and
// length sit at its two ends. The same checks as ReadRegularFile.
ReadOutcome ReadRegularFileEnds(const std::filesystem::path& file, const FileKind& kind,
                                std::size_t headBytes, std::size_t tailBytes, std::string& head,
                                std::string& tail, std::uint64_t& size, std::string& error);

}  // namespace engine
