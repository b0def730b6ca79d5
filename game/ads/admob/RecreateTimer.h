#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"

namespace AdsPlugin::AdMobAds {

// Runs a callback once, in the first frame after more than TIMER real seconds,
// then destroys its own object. Counts unscaled time, so a paused game
// (time scale 0) still reloads its ads.
class RecreateTimer : public engine::Behaviour {
  ENGINE_COMPONENT(RecreateTimer)
 public:
  RecreateTimer() = default;
  RecreateTimer(const RecreateTimer& o) : engine::Behaviour(o) {}

  static constexpr float TIMER = 30.0f;
  float currentTime = 0.0f;
  std::function<void()> timerEnd;
  // The name the "Timer End " line reports for the callback.
  std::string timerEndName;

  void Initialize(std::function<void()> onTimerEnd, std::string callbackName = "Recreate");

 protected:
  void OnUpdate() override;
};

}  // namespace AdsPlugin::AdMobAds
