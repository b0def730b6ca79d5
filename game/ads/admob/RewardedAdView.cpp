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
  ChangeStatus(RewardStatus::None);
  LoadRewardedAdView();
}

RewardedAdView::~RewardedAdView() = default;

void RewardedAdView::ChangeStatus(RewardStatus status) {
  status_ = status;
  if (onRewardedAdViewStatusChangedListener_) onRewardedAdViewStatusChangedListener_(*this);
}

void RewardedAdView::LoadRewardedAdView() {
  if (status_ == RewardStatus::Loading || status_ == RewardStatus::Loaded) return;
  TraceAd("load", "rewarded", id_, status_, std::optional<RewardStatus>(RewardStatus::Loading));
  ChangeStatus(RewardStatus::Loading);
  rewardedAd_ = std::make_unique<sdk::ads::RewardedAd>(sdk_, id_);
  auto on = [this](const char* what, const char* trace, RewardStatus status) {
    return [this, what, trace, status] {
      engine::Log::Info("RewardAdView id: " + id_ + " " + what + ".");
      TraceAd(trace, "rewarded", id_, status_, std::optional<RewardStatus>(status));
      ChangeStatus(status);
    };
  };
  rewardedAd_->OnAdFailedToLoad([h = on("failed to load", "failed", RewardStatus::FailedToLoad)](
                                    const std::optional<sdk::ads::AdError>&) { h(); });
  rewardedAd_->OnAdOpening(on("opening", "opening", RewardStatus::Opening));
  rewardedAd_->OnAdClosed(on("closed", "closed", RewardStatus::Closed));
  rewardedAd_->OnAdLoaded(on("loaded", "loaded", RewardStatus::Loaded));
  rewardedAd_->OnAdDidRecordImpression(
      on("record impression", "impression", RewardStatus::RecordImpression));
  rewardedAd_->OnAdFailedToShow(
      [h = on("failed to show", "failed-to-show", RewardStatus::FailedToShow)](
          const sdk::ads::AdError&) { h(); });
  // One trace line per reward earned, however often Show subscribed.
  rewardedAd_->OnUserEarnedReward(
      [this](const sdk::ads::Reward&) { TraceAd("reward", "rewarded", id_); });
  rewardedAd_->LoadAd(sdk::ads::AdRequest{});
}

void RewardedAdView::Show(std::function<void()> onUserWatchedRewardedAdListener) {
  if (status_ != RewardStatus::Loaded || !rewardedAd_) {
    engine::Log::Info("RewardedAd id: " + id_ + " wasn't ready yet.");
    return;
  }
  rewardedAd_->OnUserEarnedReward([this](const sdk::ads::Reward&) {
    engine::Log::Info("The user earned the reward from rewardedAd id: " + id_ + " .");
  });
  rewardedAd_->OnUserEarnedReward(
      [this, listener = std::move(onUserWatchedRewardedAdListener)](const sdk::ads::Reward&) {
        engine::Log::Info("Close Rewarded Ad: " + id_ + " .");
        if (listener) listener();
      });
  TraceAd("show", "rewarded", id_);
  rewardedAd_->Show();
}

// The old ad is dropped, not destroyed through the SDK.
void RewardedAdView::Destroy() {
  rewardedAd_.reset();
}

void RewardedAdView::Recreate() {
  rewardedAd_.reset();
  ChangeStatus(RewardStatus::None);
  LoadRewardedAdView();
}

}  // namespace AdsPlugin::AdMobAds
