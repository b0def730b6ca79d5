#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

// Frames side by side in a grid, each shrunk by `shrink` (an average of
// shrink x shrink pixels), row by row, with a thin dark gutter.
Image ContactSheet(const std::vector<Image>& frames, int columns, int shrink);

// Writes an image as a PNG; false with the reason.
bool WritePng(const Image& image, const std::filesystem::path& file, std::string& error);

}  // namespace engine
