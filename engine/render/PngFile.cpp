/*
 * Moves RGBA images to and from PNG files through libpng's simplified png_image interface; in the
 * web build both functions just fail with a reason. Failures return false with error set, using
 * libpng's own message when it has one.
 */
#include "engine/render/PngFile.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cstdint>

namespace engine {

#ifdef __EMSCRIPTEN__

bool WritePng(const Image&, const std::filesystem::path&, std::string& error) {
  error = "the web build writes no PNG files";
  return false;
}

bool ReadPng(const std::filesystem::path&, Image&, std::string& error) {
  error = "the web build reads no PNG files";
  return false;
}

#else

bool WritePng(const Image& image, const std::filesystem::path& file, std::string& error) {
  // libpng is told the dimensions but not the buffer's length, so a shorter rgba would be read
  // past its end.
  if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) *
                                                static_cast<std::size_t>(image.height) * 4) {
    error = "nothing to write";
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, file.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    error = png.message[0] ? png.message : "cannot write the file";
    png_image_free(&png);
    return false;
  }
  return true;
}

bool ReadPng(const std::filesystem::path& file, Image& out, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) {
    error = png.message[0] ? png.message : "not a PNG file";
    png_image_free(&png);
    return false;
  }
  // Checked before the pixel buffer is allocated: at the limit it takes 8192 * 8192 * 4 bytes, 256
  // MiB.
  if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide) {
    error = std::to_string(png.width) + "x" + std::to_string(png.height) +
            " pixels: more than the " + std::to_string(kMaxPngSide) + " a side a PNG may have here";
    png_image_free(&png);
    return false;
  }
  // Must come before PNG_IMAGE_SIZE, which depends on the format; it also makes libpng convert
  // other PNG kinds to 8-bit RGBA.
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = png.message[0] ? png.message : "damaged PNG data";
    png_image_free(&png);
    return false;
  }
  // Assigned only after a full decode, so a failure leaves the caller's image as it was.
  out = std::move(image);
  return true;
}

#endif

}  // namespace engine
