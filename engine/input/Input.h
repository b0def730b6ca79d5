#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {

// The keys the game reads. Up, Down and Tab move the keyboard focus among the
// UI's controls, Return and Space press the focused one.
enum class Key { Left, Right, Escape, Up, Down, Tab, Return, Space };
inline constexpr int kKeyCount = 8;
// Game controller buttons, by position (A the bottom face button, B the right).
enum class PadButton { A, B, LeftShoulder, RightShoulder, DpadLeft, DpadRight, DpadUp, DpadDown };
inline constexpr int kPadButtonCount = 8;

// The names input scripts use ("Return", "LeftShoulder", ...).
std::string_view KeyName(Key key);
std::optional<Key> ParseKey(std::string_view name);
std::string_view PadButtonName(PadButton button);
std::optional<PadButton> ParsePadButton(std::string_view name);

// Pointer, keys and controller buttons of the current frame. Positions are
// pixels of the view rectangle, origin at its bottom left.
class Input {
 public:
  // Primary pointer button pressed down in this frame.
  bool GetPointerDown() const { return pointerDown_; }
  bool GetPointerHeld() const { return pointerHeld_; }
  Vec2 pointerPosition() const { return pointer_; }
  bool GetKeyDown(Key k) const { return keys_[static_cast<int>(k)]; }
  bool GetPadButtonDown(PadButton b) const { return pad_[static_cast<int>(b)]; }
  // A key, button or touch of the player's own came in this frame (any key,
  // not only the ones above; never an input-script event).
  bool playerActed() const { return playerActed_; }
  // What the presses of this frame came from: a pointing device (mouse, touch,
  // a scripted press or click) or keys and controller buttons. The keyboard
  // focus is shown while the player uses the latter.
  bool pointerDeviceUsed() const { return pointerDeviceUsed_; }
  bool keysUsed() const { return keysUsed_; }

  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  // --- fed by the platform and the input script ---
  void SetScreenSize(int w, int h) {
    width_ = w;
    height_ = h;
  }
  void BeginFrame() {
    pointerDown_ = false;
    playerActed_ = false;
    pointerDeviceUsed_ = false;
    keysUsed_ = false;
    keys_.fill(false);
    pad_.fill(false);
  }
  void NotePlayer() { playerActed_ = true; }
  void NotePointerDevice() { pointerDeviceUsed_ = true; }
  void Press(Vec2 pixel) {
    pointer_ = pixel;
    pointerDown_ = true;
    pointerHeld_ = true;
  }
  void Move(Vec2 pixel) { pointer_ = pixel; }
  void Release() { pointerHeld_ = false; }
  // Takes this frame's press away from everything that reads input after the
  // caller: a layer on top of the game (a full-screen ad) keeps it to itself.
  void ConsumePointerDown() {
    pointerDown_ = false;
    pointerHeld_ = false;
  }
  void KeyDown(Key k) {
    keys_[static_cast<int>(k)] = true;
    keysUsed_ = true;
  }
  void PadButtonDown(PadButton b) {
    pad_[static_cast<int>(b)] = true;
    keysUsed_ = true;
  }
  // The middles of the view's two halves: where Left/Right and tap-left/right press.
  Vec2 LeftTapPoint() const {
    return {static_cast<float>(width_ / 4), static_cast<float>(height_ / 2)};
  }
  Vec2 RightTapPoint() const {
    return {static_cast<float>(width_ / 2 + width_ / 4), static_cast<float>(height_ / 2)};
  }

 private:
  bool pointerDown_ = false;
  bool pointerHeld_ = false;
  Vec2 pointer_{};
  std::array<bool, kKeyCount> keys_{};
  std::array<bool, kPadButtonCount> pad_{};
  bool playerActed_ = false;
  bool pointerDeviceUsed_ = false;
  bool keysUsed_ = false;
  int width_ = 540;
  int height_ = 960;
};

}  // namespace engine
