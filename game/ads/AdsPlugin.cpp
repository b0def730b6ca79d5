/*
 * Holds one ads provider and forwards the game's ad calls to it. OnStart makes the provider, from
 * the injected maker if there is one, and starts a coroutine that initialises it. The calls check
 * the provider's state each time, so they need no particular order.
 */
#include "game/ads/AdsPlugin.h"

#include <stdexcept>

#include "game/ads/admob/AdMobAdsProvider.h"

namespace AdsPlugin {

AdsPlugin* AdsPlugin::Instance = nullptr;

std::unique_ptr<IAdsProvider> AdsProviderFactory::CreateAdsProvider() {
  switch (adsProviderName) {
    case AdsProviderName::AdMob:
      return std::make_unique<AdMobAds::AdMobAdsProvider>();
  }
  throw std::runtime_error("Can't find " + Enums::Name(adsProviderName) + " realisation.");
}

AdsPlugin::~AdsPlugin() {
  // A duplicate that never took the slot leaves the first instance registered when it is
  // destroyed.
  if (Instance == this) Instance = nullptr;
}

void AdsPlugin::OnCreate() {
  if (!Instance) Instance = this;
}

void AdsPlugin::OnStart() {
  try {
    if (maker_) {
      adsProvider = maker_();
    } else {
      AdsProviderFactory factory(AdsProviderName::AdMob);
      adsProvider = factory.CreateAdsProvider();
    }
    // Init waits for the end of the frame, so calls made earlier in this frame find the provider
    // not yet initialised by it.
    StartRoutine(Init());
  } catch (...) {
    // A failed start is not retried and not reported to anyone.
    adsProvider.reset();
  }
}

engine::Routine AdsPlugin::Init() {
  co_await engine::EndOfFrame();
  if (adsProvider) adsProvider->Initialize();
}

bool AdsPlugin::Initialized() {
  return adsProvider && adsProvider->Initialized();
}

void AdsPlugin::ShowBannerAd() {
  if (Initialized()) adsProvider->ShowBannerAd();
}

void AdsPlugin::HideBannerAd() {
  if (Initialized()) adsProvider->HideBannerAd();
}

std::pair<float, float> AdsPlugin::getBannerSize() {
  if (Initialized()) return adsProvider->GetBannerAdSize();
  return {0.0f, 0.0f};
}

void AdsPlugin::ShowInterstitialAd() {
  if (Initialized()) adsProvider->ShowInterstitialAd();
}

void AdsPlugin::ShowRewardedAd(std::function<void()> onUserWatchedRewardedAdListener) {
  if (Initialized()) adsProvider->ShowRewardedAd(std::move(onUserWatchedRewardedAdListener));
}

bool AdsPlugin::RewardedAdIsReady() {
  return Initialized() && adsProvider->RewardedAdReady();
}

void AdsPlugin::Disable() {
  // Needs only an existing provider, so it also reaches one that is not initialised.
  if (adsProvider) adsProvider->Disable();
}

}  // namespace AdsPlugin
