#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// $XDG_DATA_HOME/tapclimb, else ~/.local/share/tapclimb.
std::filesystem::path DefaultDataDir();
// The content of the build tree or of the installed game, found from the
// executable's own place.
std::optional<std::filesystem::path> FindContentRoot();
std::filesystem::path ExecutableDir();

}  // namespace engine
