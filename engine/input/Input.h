#pragma once

#include "engine/math/Vector.h"

namespace engine {

enum class Key { Left, Right, Escape };

// Pointer and keys of the current frame. Positions are pixels of the view
// rectangle, origin at its bottom left.
class Input {
 public:
  // Primary pointer button pressed down in this frame.
  bool GetPointerDown() const { return pointerDown_; }
  bool GetPointerHeld() const { return pointerHeld_; }
  Vec2 pointerPosition() const { return pointer_; }
  bool GetKeyDown(Key k) const { return keys_[static_cast<int>(k)]; }
  // A key, button or touch of the player's own came in this frame (any key,
  // not only the three above; never an input-script event).
  bool playerActed() const { return playerActed_; }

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
    for (bool& k : keys_) k = false;
  }
  void NotePlayer() { playerActed_ = true; }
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
  void KeyDown(Key k) { keys_[static_cast<int>(k)] = true; }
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
  bool keys_[3] = {false, false, false};
  bool playerActed_ = false;
  int width_ = 540;
  int height_ = 960;
};

}  // namespace engine
