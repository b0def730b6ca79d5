#pragma once

#include "engine/System.h"

namespace engine {

// The page around a browser build, as the page script (web/pre.js) reports it:
// the player's first touch, click or key lets sound start (the audio device
// opens then; until then the null device keeps the audio state), and the page
// going away for good ("pagehide") takes the engine's quit path, as closing a
// desktop window does. Added with a window in a browser build.
class BrowserPage final : public System {
 public:
  // The player touched, clicked or pressed a key (remembered for engines to come).
  static void NoteGesture();
  // After a gesture, opens the audio device (also called from the gesture's
  // own event handler, where the browser lets sound start at once).
  void OnInput(Engine& engine) override;

 private:
  bool audioTried_ = false;  // one attempt: a failure is logged once
};

}  // namespace engine
