#pragma once

#include <filesystem>
#include <string>

#include "engine/render/Image.h"

namespace engine {

// PNG files of RGBA images (screenshots, the contact sheet, the window icon):
// a desktop feature, the web build reads and writes none.

// Writes an image as a PNG; false with the reason.
bool WritePng(const Image& image, const std::filesystem::path& file, std::string& error);

// Reads a PNG of at most kMaxPngSide pixels a side into 8-bit RGBA; false
// with the reason (a damaged or oversized file reads nothing).
bool ReadPng(const std::filesystem::path& file, Image& out, std::string& error);
inline constexpr int kMaxPngSide = 8192;

}  // namespace engine
