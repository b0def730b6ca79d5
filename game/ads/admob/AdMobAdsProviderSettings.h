#pragma once

#include <string_view>

namespace AdsPlugin::AdMobAds {

// The ad network account's unit identifiers (publisher number / unit number)
// and the one device that is always served test ads.
class AdMobAdsProviderSettings {
 public:
  AdMobAdsProviderSettings() = delete;
  static constexpr std::string_view LOW_BANNER_AD_ID = "ca-app-pub-4817302958164027/1029384756";
  static constexpr std::string_view MEDIUM_BANNER_AD_ID = "ca-app-pub-4817302958164027/2938475610";
  static constexpr std::string_view HIGH_BANNER_AD_ID = "ca-app-pub-4817302958164027/3847561029";
  static constexpr std::string_view LOW_INTERSTITIAL_AD_ID =
      "ca-app-pub-4817302958164027/4756102938";
  static constexpr std::string_view MEDIUM_INTERSTITIAL_AD_ID =
      "ca-app-pub-4817302958164027/5610293847";
  static constexpr std::string_view HIGH_INTERSTITIAL_AD_ID =
      "ca-app-pub-4817302958164027/6102938475";
  static constexpr std::string_view TEST_DEVICE_ID = "5D3F9A1C7B2E48D6A0C4E9F1B3D7A2C8";
};

}  // namespace AdsPlugin::AdMobAds
