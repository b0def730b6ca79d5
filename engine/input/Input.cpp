/*
 * Translates keys and controller buttons to names and back through tables indexed by enum value.
 * Parsing needs an exact match, case included; any other name gives nullopt.
 */
#include "engine/input/Input.h"

namespace engine {

namespace {

// Must keep the order of Key: "Return" is entry 6, as Key::Return is 6. A missing entry would
// still compile and leave an empty name.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {"Left", "Right", "Escape", "Up",
                                                               "Down", "Tab",   "Return", "Space"};
constexpr std::array<std::string_view, kPadButtonCount> kPadNames = {
    "A", "B", "LeftShoulder", "RightShoulder", "DpadLeft", "DpadRight", "DpadUp", "DpadDown"};

}  // namespace

std::string_view KeyName(Key key) {
  return kKeyNames[static_cast<std::size_t>(key)];
}

std::optional<Key> ParseKey(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

std::string_view PadButtonName(PadButton button) {
  return kPadNames[static_cast<std::size_t>(button)];
}

std::optional<PadButton> ParsePadButton(std::string_view name) {
  for (std::size_t i = 0; i < kPadNames.size(); ++i)
    if (kPadNames[i] == name) return static_cast<PadButton>(i);
  return std::nullopt;
}

}  // namespace engine
