#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Writes text to a temporary file beside `file` (its name + ".tmp"), which then
// replaces it in one rename: a write that fails half-way, or a crash or power
// cut at any moment, leaves the previous file whole. The temporary file is made
// fresh: a stale one (left by a crash, or planted as a link) is removed first
// and the new one created exclusively without following links, so nothing is
// ever written through whatever had that name. The file is flushed to the disk
// before the rename and the folder after it. Creates the folder when missing.
// False with the reason of the call that failed (the old file, if any, kept).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

// Creates `file` with the text; fails (false, exists set) when the name is
// taken, by a file or a link, and never writes through a link.
bool WriteNewFile(const std::filesystem::path& file, std::string_view text, bool& exists,
                  std::string& error);

}  // namespace engine
