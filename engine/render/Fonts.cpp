#include "engine/render/Fonts.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>  // a browser has no fonts to look up
#endif

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/platform/Log.h"

namespace engine {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr const char* kRegularFile = "DejaVuSans.ttf";

// Marks "Open was attempted" inside open_, so a failed lookup (which may ask
// fontconfig) is not repeated on every measure.
constexpr std::pair<int, bool> kTriedKey{0, false};

#ifndef __EMSCRIPTEN__
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
#endif

}  // namespace

std::string MatchFontFile(const std::string& pattern) {
#ifdef __EMSCRIPTEN__
  (void)pattern;
  return {};  // the web content brings its fonts (Fonts::SetBundledFolder)
#else
  if (!FcInit()) return {};
  std::string found;
  {
    PatternPtr wanted(FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())));
    if (wanted) {
      FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
      FcDefaultSubstitute(wanted.get());
      FcResult result = FcResultNoMatch;
      PatternPtr match(FcFontMatch(nullptr, wanted.get(), &result));
      FcChar8* file = nullptr;
      if (match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch && file)
        found = reinterpret_cast<const char*>(file);
    }
  }
  // A lookup is rare (only where the fonts are not at their usual path) and
  // nothing else in the process uses fontconfig: release its process-wide
  // state, which it would otherwise keep, partly unreachable, until exit.
  FcFini();
  return found;
#endif
}

namespace {

// The bundled file, else the installed one, else whatever fontconfig offers;
// records every path tried.
std::string FindFont(const std::filesystem::path& bundled, const char* fileName,
                     const char* pattern, std::string& tried) {
  std::error_code ec;
  if (!bundled.empty()) {
    const std::string inContent = (bundled / fileName).string();
    if (std::filesystem::is_regular_file(inContent, ec)) return inContent;
    tried += (tried.empty() ? "" : ", ") + inContent;
  }
  const std::string direct = std::string(kFontDir) + fileName;
  if (std::filesystem::is_regular_file(direct, ec)) return direct;
  tried += (tried.empty() ? "" : ", ") + direct;
  const std::string matched = MatchFontFile(pattern);
  if (!matched.empty() && std::filesystem::is_regular_file(matched, ec)) return matched;
  tried += std::string(", fontconfig \"") + pattern + "\"" +
           (matched.empty() ? " (no match)" : " -> " + matched + " (not a file)");
  return {};
}

}  // namespace

Fonts::Fonts() = default;

Fonts::~Fonts() {
  for (auto& [key, font] : open_) {
    if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
  }
  open_.clear();
  // TTF_Init/TTF_Quit are reference-counted by SDL2_ttf; ok_ means this
  // instance holds one reference.
  if (ok_) TTF_Quit();
}

bool Fonts::Open(std::string& error) {
  if (ok_) return true;
  open_[kTriedKey] = nullptr;
  std::string tried;
  const std::string bold = FindFont(bundled_, kBoldFile, "DejaVu Sans:bold", tried);
  const std::string regular = FindFont(bundled_, kRegularFile, "DejaVu Sans", tried);
  if (bold.empty() || regular.empty()) {
    error = "font DejaVu Sans " + std::string(bold.empty() ? "Bold" : "Regular") +
            " not found; tried " + tried;
    return false;
  }
  if (TTF_Init() != 0) {
    error = std::string("SDL2_ttf could not start: ") + TTF_GetError();
    return false;
  }
  boldPath_ = bold;
  regularPath_ = regular;
  ok_ = true;
  return true;
}

void* Fonts::Get(int pixelSize, bool bold) {
  if (!ok_) {
    if (open_.count(kTriedKey)) return nullptr;
    std::string error;
    if (!Open(error)) {
      Log::Error(error);
      return nullptr;
    }
  }
  pixelSize = std::max(1, pixelSize);
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  const std::string& path = bold ? boldPath_ : regularPath_;
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) Log::Error("cannot open font " + path + ": " + TTF_GetError());
  open_[key] = font;  // a failure is remembered too, so it is reported once
  return font;
}

TextMetrics Fonts::Measure(const std::string& utf8, int pixelSize, bool bold) {
  const std::size_t key = std::hash<std::string>{}(utf8) ^
                          (static_cast<std::size_t>(pixelSize) * 0x9E3779B97F4A7C15ull) ^
                          static_cast<std::size_t>(bold);
  Measured& slot = measured_[key % measured_.size()];
  if (slot.used && slot.pixelSize == pixelSize && slot.bold == bold && slot.text == utf8)
    return slot.metrics;
  const TextMetrics m = MeasureNow(utf8, pixelSize, bold);
  // Without a font yet the estimate is not kept: the font may open later.
  if (Get(pixelSize, bold)) {
    slot.text = utf8;
    slot.pixelSize = pixelSize;
    slot.bold = bold;
    slot.used = true;
    slot.metrics = m;
  }
  return m;
}

TextMetrics Fonts::MeasureNow(const std::string& utf8, int pixelSize, bool bold) {
  TextMetrics m;
  auto* font = static_cast<TTF_Font*>(Get(pixelSize, bold));
  if (!font) {
    // Without a font, an estimate keeps layout going (DejaVu Sans proportions).
    const float size = static_cast<float>(std::max(1, pixelSize));
    std::size_t glyphs = 0;
    for (unsigned char c : utf8) glyphs += (c & 0xC0) != 0x80;
    m.width = std::round(size * 0.62f * static_cast<float>(glyphs));
    m.height = std::round(size * 1.17f);
    m.ascent = std::round(size * 0.93f);
    return m;
  }
  int w = 0, h = 0;
  if (utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
    w = 0;
    h = TTF_FontHeight(font);
  }
  m.width = static_cast<float>(w);
  m.height = static_cast<float>(h);
  m.ascent = static_cast<float>(TTF_FontAscent(font));
  return m;
}

}  // namespace engine
