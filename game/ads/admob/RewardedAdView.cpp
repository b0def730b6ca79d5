/*
 * Drives a rewarded ad from loading to reward. The constructor starts a load, SDK events come back
 * through guard_ and end in ChangeStatus, and the listener hears about each change. Show works
 * only on a loaded ad, and Recreate throws the ad away and loads a new one. Handlers belong to the
 * ad number current when they were made, so events of a replaced ad are ignored.
 */
#include "game/ads/admob/RewardedAdView.h"

#include "engine/platform/Log.h"
#include "game/ads/admob/AdTrace.h"

namespace AdsPlugin::AdMobAds {

RewardedAdView::RewardedAdView(sdk::ads::MobileAds& sdk, std::string id, std::int32_t priority,
                               Listener listener)
    : sdk_(sdk),
      id_(std::move(id)),
      priority_(priority),
      onRewardedAdViewStatusChangedListener_(std::move(listener)) {
  // The listener is called here with None and then with Loading, both before the constructor
  // returns, so it must not rely on the owner having stored the slot yet.
  ChangeStatus(RewardStatus::None);
  LoadRewardedAdView();
}

RewardedAdView::~RewardedAdView() = default;

void RewardedAdView::ChangeStatus(RewardStatus status) {
  // Set before the listener runs, so the listener reads the new status from the slot.
  status_ = status;
  if (onRewardedAdViewStatusChangedListener_) onRewardedAdViewStatusChangedListener_(*this);
}

void RewardedAdView::LoadRewardedAdView() {
  if (status_ == RewardStatus::Loading || status_ == RewardStatus::Loaded) return;
  TraceAd("load", "rewarded", id_, status_, std::optional<RewardStatus>(RewardStatus::Loading));
  ChangeStatus(RewardStatus::Loading);
  rewardedAd_ = std::make_unique<sdk::ads::RewardedAd>(sdk_, id_);
  // Must come before the handlers are made, since they capture the current number: with 1
  // captured, the next NextAd makes it 2 and they fall silent.
  guard_.NextAd();
  // Builds the shared status handler; the trailing pack ignores event arguments, so one lambda
  // fits events with and without an error.
  auto on = [](const char* what, const char* trace, RewardStatus status) {
    return [what, trace, status](RewardedAdView& s, const auto&...) {
      engine::Log::Info("RewardAdView id: " + s.id_ + " " + what + ".");
      TraceAd(trace, "rewarded", s.id_, s.status_, std::optional<RewardStatus>(status));
      s.ChangeStatus(status);
    };
  };
  rewardedAd_->OnAdFailedToLoad(guard_.Handler<std::optional<sdk::ads::AdError>>(
      on("failed to load", "failed", RewardStatus::FailedToLoad)));
  rewardedAd_->OnAdOpening(guard_.Handler<>(on("opening", "opening", RewardStatus::Opening)));
  rewardedAd_->OnAdClosed(guard_.Handler<>(on("closed", "closed", RewardStatus::Closed)));
  rewardedAd_->OnAdLoaded(guard_.Handler<>(on("loaded", "loaded", RewardStatus::Loaded)));
  rewardedAd_->OnAdDidRecordImpression(
      guard_.Handler<>(on("record impression", "impression", RewardStatus::RecordImpression)));
  rewardedAd_->OnAdFailedToShow(guard_.Handler<sdk::ads::AdError>(
      on("failed to show", "failed-to-show", RewardStatus::FailedToShow)));
  // One trace line per reward earned, however often Show subscribed.
  rewardedAd_->OnUserEarnedReward(guard_.Handler<sdk::ads::Reward>(
      [](RewardedAdView& s, const sdk::ads::Reward&) { TraceAd("reward", "rewarded", s.id_); }));
  // Last, so that the handlers are already in place when the load reports.
  rewardedAd_->LoadAd(sdk::ads::AdRequest{});
}

void RewardedAdView::Show(std::function<void()> onUserWatchedRewardedAdListener) {
  if (status_ != RewardStatus::Loaded || !rewardedAd_) {
    engine::Log::Info("RewardedAd id: " + id_ + " wasn't ready yet.");
    return;
  }
  rewardedAd_->OnUserEarnedReward(
      guard_.Handler<sdk::ads::Reward>([](RewardedAdView& s, const sdk::ads::Reward&) {
        engine::Log::Info("The user earned the reward from rewardedAd id: " + s.id_ + " .");
      }));
  rewardedAd_->OnUserEarnedReward(
      guard_.Handler<sdk::ads::Reward>([listener = std::move(onUserWatchedRewardedAdListener)](
                                           RewardedAdView& s, const sdk::ads::Reward&) {
        engine::Log::Info("Close Rewarded Ad: " + s.id_ + " .");
        if (listener) listener();
      }));
  TraceAd("show", "rewarded", id_);
  rewardedAd_->Show();
}

// The old ad is dropped, not destroyed through the SDK.
void RewardedAdView::Destroy() {
  // The status is left as it was, possibly Loaded, which is why Show also tests the pointer.
  rewardedAd_.reset();
  guard_.NextAd();
}

void RewardedAdView::Recreate() {
  rewardedAd_.reset();
  guard_.NextAd();
  // Needed before loading: a status still at Loading or Loaded would make the load return early.
  ChangeStatus(RewardStatus::None);
  LoadRewardedAdView();
}

}  // namespace AdsPlugin::AdMobAds
