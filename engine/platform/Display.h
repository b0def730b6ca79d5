#pragma once

#include <string>

namespace engine {

// Starts the video system and looks at the driver it came up on: SDL falls
// back to its offscreen (or dummy) driver when no display server answers (a
// DISPLAY naming none that runs), and a game on it would run invisibly. Such a
// driver counts only when SDL_VIDEODRIVER asked for it. The video system stays
// up while the probe lives, so the window after it does not start it again.
class DisplayProbe {
 public:
  DisplayProbe();
  ~DisplayProbe();
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  // False when only a stand-in driver nobody asked for came up. (A video system
  // that does not start at all is left to the window to report.)
  bool reachable() const { return reachable_; }

 private:
  bool started_ = false;
  bool reachable_ = true;
};

// A message box for an error that stops the game before its window opens;
// nothing happens when no box can be shown.
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace engine
