#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Writes text to a temporary file beside `file`, which then replaces it in one
// rename: a write that fails half-way leaves the previous file whole. Creates
// the folder when missing. False with the reason (the old file, if any, kept).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

}  // namespace engine
