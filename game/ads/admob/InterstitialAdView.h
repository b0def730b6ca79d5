/*
 * Declares a slot that owns one SDK interstitial ad and keeps its unit id, priority and current
 * status. Whoever owns the slot passes in a listener that takes the slot itself, so it can read id
 * and status from its argument. The table at the end pairs the status values with their names.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/ads/admob/SlotGuard.h"
#include "game/enums/EnumTable.h"
#include "sdk/ads/MobileAds.h"

namespace AdsPlugin::AdMobAds {

// The numbers differ from RewardStatus: Opening is 3 here and 8 there, so a raw value must not be
// carried from one enum to the other.
enum class InterStatus : std::int32_t {
  None = 0,
  Loading = 1,
  Loaded = 2,
  Opening = 3,
  FailedToLoad = 4,
  Closed = 5,
  FailedToShow = 6,
  Showed = 7,
  RecordImpression = 8,
};

// One interstitial slot: the SDK interstitial ad of one unit.
class InterstitialAdView {
 public:
  using Listener = std::function<void(InterstitialAdView&)>;
  InterstitialAdView(sdk::ads::MobileAds& sdk, std::string id, std::int32_t priority,
                     Listener listener);
  ~InterstitialAdView();
  InterstitialAdView(const InterstitialAdView&) = delete;
  InterstitialAdView& operator=(const InterstitialAdView&) = delete;

  const std::string& id() const { return id_; }
  std::int32_t Priority() const { return priority_; }
  InterStatus Status() const { return status_; }
  bool HasAd() const { return interstitialAd_ != nullptr; }

  void Show();
  void Destroy();
  void Recreate();
  void ChangeStatus(InterStatus status);

 private:
  void LoadInterstitialAdView();

  // Held by reference, so the SDK object must outlive the slot.
  sdk::ads::MobileAds& sdk_;
  std::string id_;
  std::int32_t priority_;
  InterStatus status_ = InterStatus::None;
  Listener onInterstitialAdViewStatusChangedListener_;
  std::unique_ptr<sdk::ads::InterstitialAd> interstitialAd_;
  // Last: gone first, before anything its handlers would touch.
  SlotGuard<InterstitialAdView> guard_{*this};
};

}  // namespace AdsPlugin::AdMobAds

namespace Enums {
template <>
struct EnumTable<AdsPlugin::AdMobAds::InterStatus> {
  using S = AdsPlugin::AdMobAds::InterStatus;
  // The size is fixed: a new status needs its own row and a larger count.
  static constexpr std::array<std::pair<S, std::string_view>, 9> entries{{
      {S::None, "None"},
      {S::Loading, "Loading"},
      {S::Loaded, "Loaded"},
      {S::Opening, "Opening"},
      {S::FailedToLoad, "FailedToLoad"},
      {S::Closed, "Closed"},
      {S::FailedToShow, "FailedToShow"},
      {S::Showed, "Showed"},
      {S::RecordImpression, "RecordImpression"},
  }};
};
}  // namespace Enums
