#include "engine/platform/Paths.h"

#include <cstdlib>

namespace engine {

namespace fs = std::filesystem;

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "tapclimb";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "tapclimb";
  return fs::current_path() / "tapclimb-data";
}

fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

std::optional<fs::path> FindContentRoot() {
  const fs::path dir = ExecutableDir();
  // An installed <prefix>/bin/<binary> first (so an unrelated "content" folder
  // two levels up never wins), then build/apps/<app>/<binary>, or beside it.
  const fs::path candidates[] = {dir / ".." / "share" / "tapclimb" / "content",
                                 dir / ".." / ".." / "content", dir / "content",
                                 dir / ".." / "content"};
  std::error_code ec;
  for (const auto& c : candidates)
    if (fs::is_directory(c / "Scenes", ec)) return fs::weakly_canonical(c, ec);
#ifdef TAPCLIMB_BUILD_CONTENT_DIR
  if (fs::is_directory(fs::path(TAPCLIMB_BUILD_CONTENT_DIR) / "Scenes", ec))
    return fs::path(TAPCLIMB_BUILD_CONTENT_DIR);
#endif
  return std::nullopt;
}

}  // namespace engine
