#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {

struct TextMetrics {
  float width = 0;
  float height = 0;  // line height
  float ascent = 0;
};

// The font file the fontconfig library matches for a pattern such as
// "DejaVu Sans:bold", or "" when it matches none.
std::string MatchFontFile(const std::string& pattern);

// DejaVu Sans (bold and regular) through SDL2_ttf, opened per pixel size on
// demand. Found in the content's Fonts folder (the web build's content brings
// them: a browser has no fonts to look up), else by path, falling back to the
// fontconfig library.
class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The folder searched first (the content's Fonts folder).
  void SetBundledFolder(std::filesystem::path folder) { bundled_ = std::move(folder); }
  // Finds the font files; false with error naming what is missing.
  bool Open(std::string& error);
  bool ok() const { return ok_; }
  // Remembered for the texts measured last (the same texts are measured in
  // every frame that draws them).
  TextMetrics Measure(const std::string& utf8, int pixelSize, bool bold);
  // The TTF_Font* for a size, as an opaque pointer (null if unavailable).
  void* Get(int pixelSize, bool bold);

 private:
  bool ok_ = false;
  std::filesystem::path bundled_;
  std::string regularPath_;
  std::string boldPath_;
  std::map<std::pair<int, bool>, void*> open_;

  TextMetrics MeasureNow(const std::string& utf8, int pixelSize, bool bold);
  struct Measured {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    bool used = false;
    TextMetrics metrics;
  };
  std::array<Measured, 128> measured_;  // by a hash of the text, size and weight
};

}  // namespace engine
