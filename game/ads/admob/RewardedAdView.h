/*
 * Declares a slot that owns one SDK rewarded ad and reports its progress as a status. Construction
 * begins a load, Show plays the ad once it is Loaded, and Recreate starts again with a fresh ad.
 * The listener receives the slot on each status change, and the reward callback is given
 * separately to Show.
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

enum class RewardStatus : std::int32_t {
  None = 0,
  Loading = 1,
  Loaded = 2,
  FailedToLoad = 3,
  Closed = 4,
  FailedToShow = 5,
  Showed = 6,
  RecordImpression = 7,
  Opening = 8,
};

// One rewarded slot: the SDK rewarded ad of one unit; runs the caller's
// callback when the user earns the reward.
class RewardedAdView {
 public:
  using Listener = std::function<void(RewardedAdView&)>;
  RewardedAdView(sdk::ads::MobileAds& sdk, std::string id, std::int32_t priority,
                 Listener listener);
  ~RewardedAdView();
  // guard_ keeps this object's address, so handlers would still reach the old object after a copy
  // or move.
  RewardedAdView(const RewardedAdView&) = delete;
  RewardedAdView& operator=(const RewardedAdView&) = delete;

  const std::string& id() const { return id_; }
  std::int32_t Priority() const { return priority_; }
  RewardStatus Status() const { return status_; }
  // True from the start of a load, before the ad is ready to show; compare Status with Loaded for
  // that.
  bool HasAd() const { return rewardedAd_ != nullptr; }

  void Show(std::function<void()> onUserWatchedRewardedAdListener);
  void Destroy();
  void Recreate();
  void ChangeStatus(RewardStatus status);

 private:
  void LoadRewardedAdView();

  // The slot only refers to the SDK, which must outlive it.
  sdk::ads::MobileAds& sdk_;
  std::string id_;
  std::int32_t priority_;
  RewardStatus status_ = RewardStatus::None;
  Listener onRewardedAdViewStatusChangedListener_;
  std::unique_ptr<sdk::ads::RewardedAd> rewardedAd_;
  // Last: gone first, before anything its handlers would touch.
  SlotGuard<RewardedAdView> guard_{*this};
};

}  // namespace AdsPlugin::AdMobAds

namespace Enums {
template <>
struct EnumTable<AdsPlugin::AdMobAds::RewardStatus> {
  using S = AdsPlugin::AdMobAds::RewardStatus;
  // Rows match by value, not by position, but the count of 9 must grow with the enum.
  static constexpr std::array<std::pair<S, std::string_view>, 9> entries{{
      {S::None, "None"},
      {S::Loading, "Loading"},
      {S::Loaded, "Loaded"},
      {S::FailedToLoad, "FailedToLoad"},
      {S::Closed, "Closed"},
      {S::FailedToShow, "FailedToShow"},
      {S::Showed, "Showed"},
      {S::RecordImpression, "RecordImpression"},
      {S::Opening, "Opening"},
  }};
};
}  // namespace Enums
