/*
 * Initialize stores the callback and zeroes the clock, and OnUpdate adds up frame time until the
 * limit is passed.
 */
#include "game/ads/admob/RecreateTimer.h"

namespace AdsPlugin::AdMobAds {

void RecreateTimer::Initialize(std::function<void()> onTimerEnd, std::string callbackName) {
  engine::Log::Info("Start Timer");
  timerEnd = std::move(onTimerEnd);
  timerEndName = std::move(callbackName);
  currentTime = 0.0f;
}

void RecreateTimer::OnUpdate() {
  engine::Engine& eng = engine::Engine::Get();
  currentTime += eng.time().unscaledDeltaTime;
  if (currentTime > TIMER) {
    engine::Log::Info("Timer End " + timerEndName);
    // Emptied before the call, so a further update before the object is gone cannot run the
    // callback twice.
    auto callback = std::move(timerEnd);
    timerEnd = nullptr;
    if (callback) callback();
    eng.world().Destroy(gameObject());
  }
}

}  // namespace AdsPlugin::AdMobAds
