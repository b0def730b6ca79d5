#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/Engine.h"
#include "game/enums/EnumTable.h"

namespace AdsPlugin {

enum class AdsProviderName : std::int32_t { AdMob = 0 };

// What an ads provider offers the facade.
class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;
  virtual void Initialize() = 0;
  virtual void Disable() = 0;
  virtual bool Initialized() = 0;
  virtual void ShowBannerAd() = 0;
  virtual void HideBannerAd() = 0;
  virtual std::pair<float, float> GetBannerAdSize() = 0;
  virtual bool BannerAdReady() = 0;
  virtual void ShowInterstitialAd() = 0;
  virtual bool InterstitialAdReady() = 0;
  virtual void ShowRewardedAd(std::function<void()> onUserWatchedRewardedAdListener) = 0;
  virtual bool RewardedAdReady() = 0;
};

class AdsProviderFactory {
 public:
  explicit AdsProviderFactory(AdsProviderName name) : adsProviderName(name) {}
  // Throws std::runtime_error("Can't find <name> realisation.") for an unknown name.
  std::unique_ptr<IAdsProvider> CreateAdsProvider();
  const AdsProviderName adsProviderName;
};

// The only way the game asks for advertisements. Requests are dropped until the
// provider reports itself initialised.
class AdsPlugin : public engine::Behaviour {
  ENGINE_COMPONENT(AdsPlugin)
 public:
  AdsPlugin() = default;
  AdsPlugin(const AdsPlugin& o) : engine::Behaviour(o) {}
  ~AdsPlugin() override;

  static AdsPlugin* Instance;
  std::unique_ptr<IAdsProvider> adsProvider;

  bool Initialized();
  void ShowBannerAd();
  void HideBannerAd();
  std::pair<float, float> getBannerSize();
  void ShowInterstitialAd();
  void ShowRewardedAd(std::function<void()> onUserWatchedRewardedAdListener);
  bool RewardedAdIsReady();
  void Disable();

  // Tests inject a provider factory; the game uses AdsProviderFactory(AdMob).
  using ProviderMaker = std::function<std::unique_ptr<IAdsProvider>()>;
  void SetProviderMakerForTests(ProviderMaker maker) { maker_ = std::move(maker); }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine Init();
  ProviderMaker maker_;
};

}  // namespace AdsPlugin

namespace Enums {
template <>
struct EnumTable<AdsPlugin::AdsProviderName> {
  static constexpr std::array<std::pair<AdsPlugin::AdsProviderName, std::string_view>, 1> entries{{
      {AdsPlugin::AdsProviderName::AdMob, "AdMob"},
  }};
};
}  // namespace Enums
