#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "apps/tools/audiostats/Analysis.h"

namespace audiostats {

// Every sound clip of a folder by name (the file name without its extension),
// decoded as the game decodes it, with its file size.
bool ReadClipFolder(const std::filesystem::path& dir, std::map<std::string, Signal>& clips,
                    std::map<std::string, std::uintmax_t>& bytes, std::string& error);

}  // namespace audiostats
