#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/platform/WindowPlacement.h"

namespace engine {

// The window's size (in points, as it was last in a window) and whether it
// was fullscreen, kept for the next start in settings.json in the data folder.
struct WindowState {
  std::optional<WindowSize> size;
  bool fullscreen = false;
  constexpr bool operator==(const WindowState&) const = default;
};

// settings.json: {"width": W, "height": H, "fullscreen": true|false}. Other
// members are kept as they are when it is written.
class WindowSettingsFile {
 public:
  static constexpr const char* kFileName = "settings.json";
  static constexpr int kMaxSide = 16384;

  explicit WindowSettingsFile(std::filesystem::path dataDir);

  // What the file holds. Every problem (not JSON, a value of the wrong kind or
  // out of range) is logged naming the file and the member, the good values
  // are still used, and the file is first kept aside as settings.json.corrupt
  // (then .corrupt.1, ...), so nothing in it is lost when it is written again.
  WindowState Load();
  // Writes the state atomically; a failure is logged once.
  void Save(const WindowState& state);

 private:
  std::filesystem::path file_;
  nlohmann::ordered_json doc_ = nlohmann::ordered_json::object();
  bool reportedSaveFailure_ = false;
};

}  // namespace engine
