#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdsPlugin.h"
#include "game/ads/admob/BannerAdView.h"
#include "game/ads/admob/InterstitialAdView.h"
#include "game/ads/admob/MainThreadHop.h"
#include "game/ads/admob/RewardedAdView.h"
#include "sdk/ads/MobileAds.h"

namespace AdsPlugin::AdMobAds {

class TestAdScreen;

// The ads provider over the mobile ads SDK: ordered slot lists where the last
// index is the most preferred, a banner waterfall, and 30-second reloads after
// failed loads. The SDK may call back on any thread, even for ads or slots
// already gone: this side of the boundary carries every callback to the main
// thread (MainThreadHop, SlotGuard, MainThreadAdScreen) and drops those whose
// receiver is gone, so the slots, the listeners and the reload path all run
// there and take no lock. The SDK stand-in is asked to deliver its reports
// through the engine's main-thread queue at their due time (deterministic when
// headless); its worker-callback mode does not.
class AdMobAdsProvider : public IAdsProvider {
 public:
  // The game's provider: the SDK behaves as GameSdkSettings() says.
  AdMobAdsProvider();
  // The given settings, with clock and delivery wired to the main thread.
  explicit AdMobAdsProvider(sdk::ads::Settings settings);
  ~AdMobAdsProvider() override;

  // SDK behaviour from the engine: fill 0 headless (replays and tests see no
  // ad), fill 1 in a window, latency 1 s, the seed's own stream; then ads.json
  // in the data directory and the ads flags (see AdsSettings.h).
  static sdk::ads::Settings DefaultSdkSettings();
  // The same with the test ads shown on the engine's screen.
  static sdk::ads::Settings GameSdkSettings();

  void Initialize() override;
  void Disable() override;
  bool Initialized() override { return init; }
  void ShowBannerAd() override;
  void HideBannerAd() override;
  std::pair<float, float> GetBannerAdSize() override;
  bool BannerAdReady() override;
  void ShowInterstitialAd() override;
  bool InterstitialAdReady() override;
  void ShowRewardedAd(std::function<void()> onUserWatchedRewardedAdListener) override;
  bool RewardedAdReady() override;

  // Build one list; throw std::runtime_error for an empty array.
  void LoadBannerAds(const std::vector<std::string>& ids);
  void LoadInterstitialAds(const std::vector<std::string>& ids);
  void LoadRewardedAds(const std::vector<std::string>& ids);

  void OnBannerAdViewStatusChanged(BannerAdView& slot);
  void OnInterstitialAdViewStatusChanged(InterstitialAdView& slot);
  void OnRewardedAdViewStatusChanged(RewardedAdView& slot);

  void BannerRecreate(BannerAdView& slot);
  void InterstitialRecreate(InterstitialAdView& slot);
  void RewardRecreate(RewardedAdView& slot);

  static constexpr std::int32_t NONE_BANNER_PRIORITY = -1;

  bool init = false;
  std::int32_t currentBannerPriority = NONE_BANNER_PRIORITY;
  // Absent until built. Entries are shared so that a pending reload can tell
  // whether its slot still exists when it fires.
  std::optional<std::vector<std::shared_ptr<BannerAdView>>> bannerAdViews;
  std::optional<std::vector<std::shared_ptr<InterstitialAdView>>> interstitialAdViews;
  std::optional<std::vector<std::shared_ptr<RewardedAdView>>> rewardedAdViews;

  sdk::ads::MobileAds& sdk() { return *sdk_; }
  // The screen showing the test ads, when it is the engine's (else null).
  TestAdScreen* screen() { return screen_.get(); }

 private:
  void OnInitializationComplete();
  template <class Slot>
  void ScheduleRecreate(const std::optional<std::vector<std::shared_ptr<Slot>>>& list, Slot& slot);

  // Before the SDK, whose worker may hand callbacks over to it.
  MainThreadHop hop_;
  // Declared early: destroyed late, after every slot has dropped its ads.
  std::unique_ptr<sdk::ads::MobileAds> sdk_;
  // Cleared on destruction, so reports still queued find the provider gone.
  std::shared_ptr<AdMobAdsProvider*> self_;
  std::shared_ptr<TestAdScreen> screen_;
};

}  // namespace AdsPlugin::AdMobAds
