#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngFile.h"  // the sheet is written with WritePng

namespace engine {

// Frames side by side in a grid, each shrunk by `shrink` (an average of
// shrink x shrink pixels), row by row, with a thin dark gutter.
Image ContactSheet(const std::vector<Image>& frames, int columns, int shrink);

}  // namespace engine
