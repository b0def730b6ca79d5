#pragma once

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"

// Escape during a climb asks first: "Escape again to quit" shows for two
// seconds while the climb goes on, and a second Escape within them quits. In
// the menu (and before the game has started) Escape quits at once.
class EscapeToQuit final : public engine::System {
 public:
  static constexpr double kConfirmSeconds = 2.0;
  static constexpr const char* kMessage = "Escape again to quit";
  // The message's own scene and canvas, above the game and its ads.
  static constexpr const char* kSceneName = "EscapeToQuit";
  static constexpr int kSortingOrder = 31000;

  explicit EscapeToQuit(engine::Engine& engine);
  void OnAnimate(engine::Engine& engine, float dt) override;

 private:
  bool OnEscape(engine::Engine& engine);
  void ShowMessage(engine::Engine& engine, bool shown);

  double askedAt_ = -1;  // real time of the first Escape; -1 when not asking
  engine::Handle<engine::GameObject> message_;
};
