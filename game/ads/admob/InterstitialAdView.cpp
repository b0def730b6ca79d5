/*
 * Holds one full-screen ad at a time: construction starts a load, SDK events move the status and
 * reach the listener through ChangeStatus(), and Recreate() swaps a spent ad for a new one. Show()
 * leaves the status alone; the events that follow it change it. Handlers are made after
 * guard_.NextAd(), which ties them to the ad just created.
 */
#include "game/ads/admob/InterstitialAdView.h"

#include "engine/platform/Log.h"
#include "game/ads/admob/AdTrace.h"

namespace AdsPlugin::AdMobAds {

InterstitialAdView::InterstitialAdView(sdk::ads::MobileAds& sdk, std::string id,
                                       std::int32_t priority, Listener listener)
    : sdk_(sdk),
      id_(std::move(id)),
      priority_(priority),
      onInterstitialAdViewStatusChangedListener_(std::move(listener)) {
  ChangeStatus(InterStatus::None);
  LoadInterstitialAdView();
}

InterstitialAdView::~InterstitialAdView() = default;

void InterstitialAdView::ChangeStatus(InterStatus status) {
  status_ = status;
  // The listener may call Recreate() from here: on Closed the provider does, and the status is
  // already Loading when this call returns. Add nothing after it that relies on the status passed
  // in.
  if (onInterstitialAdViewStatusChangedListener_) onInterstitialAdViewStatusChangedListener_(*this);
}

void InterstitialAdView::LoadInterstitialAdView() {
  if (status_ == InterStatus::Loading || status_ == InterStatus::Loaded) return;
  // Traced before the change: the trace adds a status only where old and new differ, and
  // afterwards both would be Loading.
  TraceAd("load", "interstitial", id_, status_, std::optional<InterStatus>(InterStatus::Loading));
  ChangeStatus(InterStatus::Loading);
  interstitialAd_ = std::make_unique<sdk::ads::InterstitialAd>(sdk_, id_);
  guard_.NextAd();
  // Makes the handler for one event. The trailing parameter pack lets the same body serve events
  // with and without an error argument. Captures are by value because the handlers outlive this
  // function.
  auto on = [](const char* what, const char* trace, InterStatus status) {
    return [what, trace, status](InterstitialAdView& s, const auto&...) {
      engine::Log::Info("InterstitialAdView id: " + s.id_ + " " + what + ".");
      TraceAd(trace, "interstitial", s.id_, s.status_, std::optional<InterStatus>(status));
      s.ChangeStatus(status);
    };
  };
  interstitialAd_->OnAdFailedToLoad(guard_.Handler<std::optional<sdk::ads::AdError>>(
      on("failed to load", "failed", InterStatus::FailedToLoad)));
  interstitialAd_->OnAdOpening(guard_.Handler<>(on("opening", "opening", InterStatus::Opening)));
  interstitialAd_->OnAdClosed(guard_.Handler<>(on("closed", "closed", InterStatus::Closed)));
  interstitialAd_->OnAdLoaded(guard_.Handler<>(on("loaded", "loaded", InterStatus::Loaded)));
  interstitialAd_->OnAdDidRecordImpression(
      guard_.Handler<>(on("record impression", "impression", InterStatus::RecordImpression)));
  interstitialAd_->OnAdFailedToShow(guard_.Handler<sdk::ads::AdError>(
      on("failed to show", "failed-to-show", InterStatus::FailedToShow)));
  interstitialAd_->LoadAd(sdk::ads::AdRequest{});
}

void InterstitialAdView::Show() {
  // The status stays Loaded until the SDK reports the ad opening; any other status only logs.
  if (status_ == InterStatus::Loaded && interstitialAd_) {
    TraceAd("show", "interstitial", id_);
    interstitialAd_->Show();
    return;
  }
  engine::Log::Info("InterstitialAd id: " + id_ + " wasn't ready yet.");
}

void InterstitialAdView::Destroy() {
  // Only ever called with an ad; without one there is nothing to destroy.
  if (interstitialAd_) {
    TraceAd("destroy", "interstitial", id_);
    interstitialAd_->Destroy();
  }
  interstitialAd_.reset();
  // Runs even when there was no ad, so reports of a dropped ad cannot pass for those of the next.
  guard_.NextAd();
}

void InterstitialAdView::Recreate() {
  Destroy();
  // Without None, a slot marked Loading by the provider after a failure would skip the load.
  ChangeStatus(InterStatus::None);
  LoadInterstitialAdView();
}

}  // namespace AdsPlugin::AdMobAds
