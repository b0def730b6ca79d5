#include "engine/platform/AtomicFile.h"

#include <fstream>

namespace engine {

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::filesystem::path temp = file;
  temp += ".tmp";
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.close();
      written = static_cast<bool>(out);
    }
  }
  if (!written) {
    std::filesystem::remove(temp, ec);
    error = "cannot write " + temp.string();
    return false;
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace engine
