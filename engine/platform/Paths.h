#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// $XDG_DATA_HOME/tapclimb, else ~/.local/share/tapclimb: the save and analytics.
std::filesystem::path DefaultDataDir();
// $XDG_STATE_HOME/tapclimb, else ~/.local/state/tapclimb: the log.
std::filesystem::path DefaultStateDir();
// The content of the installed game or of the build tree, found from the
// executable's own place.
std::optional<std::filesystem::path> FindContentRoot();
std::filesystem::path ExecutableDir();

}  // namespace engine
