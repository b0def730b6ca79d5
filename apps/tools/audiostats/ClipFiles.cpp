#include "apps/tools/audiostats/ClipFiles.h"

namespace audiostats {

bool ReadClipFolder(const std::filesystem::path& dir, std::map<std::string, Signal>& clips,
                    std::map<std::string, std::uintmax_t>& bytes, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = dir.string() + ": not a folder";
    return false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
    Signal s;
    if (!ReadWav(entry.path(), s, error)) return false;
    const std::string name = entry.path().stem().string();
    clips[name] = std::move(s);
    bytes[name] = entry.file_size();
  }
  if (clips.empty()) {
    error = dir.string() + ": no sound clips in it";
    return false;
  }
  return true;
}

}  // namespace audiostats
