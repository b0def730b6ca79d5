#include "engine/platform/Paths.h"

#include <cstdlib>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Where an installed game keeps its content, relative to the folder of its
// binary (set by the build from the install layout; never a build-tree path).
#ifdef TAPCLIMB_INSTALLED_CONTENT
constexpr const char* kInstalledContent = TAPCLIMB_INSTALLED_CONTENT;
#else
constexpr const char* kInstalledContent = "../share/games/tapclimb/content";
#endif

// A binary of an uninstalled build sits a few folders below the build's root,
// which CMake marks with its cache.
constexpr int kBuildTreeDepth = 4;

bool IsContent(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "Scenes", ec);
}

fs::path XdgDir(const char* variable, const fs::path& homeFallback) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "tapclimb";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / homeFallback / "tapclimb";
  return fs::current_path() / "tapclimb-data";
}

}  // namespace

fs::path DefaultDataDir() {
  return XdgDir("XDG_DATA_HOME", fs::path(".local") / "share");
}

fs::path DefaultStateDir() {
  return XdgDir("XDG_STATE_HOME", fs::path(".local") / "state");
}

fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

std::optional<fs::path> FindContentRoot() {
  const fs::path dir = ExecutableDir();
  std::error_code ec;
  // The installed layout first, so that no unrelated "content" folder near an
  // installed binary ever wins; then a folder carried beside the binary.
  for (const fs::path& c : {dir / kInstalledContent, dir / "content"})
    if (IsContent(c)) return fs::weakly_canonical(c, ec);
  // An uninstalled build: the content copy at the root of the build tree.
  fs::path up = dir;
  for (int i = 0; i < kBuildTreeDepth && up.has_relative_path(); ++i, up = up.parent_path())
    if (fs::is_regular_file(up / "CMakeCache.txt", ec) && IsContent(up / "content"))
      return fs::weakly_canonical(up / "content", ec);
  return std::nullopt;
}

}  // namespace engine
