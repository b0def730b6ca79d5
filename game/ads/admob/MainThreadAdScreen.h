#pragma once

#include <memory>

#include "game/ads/admob/MainThreadHop.h"
#include "sdk/ads/MobileAds.h"

namespace AdsPlugin::AdMobAds {

// The screen the SDK draws its ads on, called from any thread: each call is
// carried to the main thread, where the screen's objects live. A full-screen
// ad dismissed before its presentation got there is not presented after all.
class MainThreadAdScreen final : public sdk::ads::AdScreen {
 public:
  MainThreadAdScreen(std::shared_ptr<sdk::ads::AdScreen> screen, MainThreadHop hop);

  void ShowBanner(std::uint64_t viewId, const std::string& unitId, float width,
                  float height) override;
  void HideBanner(std::uint64_t viewId) override;
  void Present(const sdk::ads::ShownAd& ad) override;
  void Dismiss(std::uint64_t id) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
  MainThreadHop hop_;
};

}  // namespace AdsPlugin::AdMobAds
