/*
 * Takes one SDK banner through loading, showing, hiding, reloading and destruction. Each step is
 * traced first and then goes through ChangeStatus(), which stores the status and tells the
 * listener; the trace needs the old status to see a change. SDK events arrive through guard_, and
 * NextAd() marks each point where the view is given up or replaced, so that events of an earlier
 * view are not taken for the new one's.
 */
#include "game/ads/admob/BannerAdView.h"

#include "engine/platform/Log.h"
#include "game/ads/admob/AdTrace.h"

namespace AdsPlugin::AdMobAds {

BannerAdView::BannerAdView(sdk::ads::MobileAds& sdk, std::string id, std::int32_t priority,
                           Listener listener)
    : sdk_(sdk),
      id_(std::move(id)),
      priority_(priority),
      onBannerAdViewStatusChangedListener_(std::move(listener)) {
  adaptiveSize_ = sdk::ads::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(
      sdk::ads::AdSize::kFullWidth);
  // The listener runs with None and then Loading before the constructor returns, when the owner
  // has not stored the slot yet.
  ChangeStatus(BannerStatus::None);
  LoadBannerAdView();
}

BannerAdView::~BannerAdView() = default;

void BannerAdView::Trace(std::string_view what, std::optional<BannerStatus> to) const {
  TraceAd(what, "banner", id_, status_, to);
}

void BannerAdView::DestroyView() {
  if (!bannerAdView_) return;
  Trace("destroy", std::nullopt);
  bannerAdView_->Destroy();
  guard_.NextAd();
}

void BannerAdView::ChangeStatus(BannerStatus status) {
  status_ = status;
  if (onBannerAdViewStatusChangedListener_) onBannerAdViewStatusChangedListener_(*this);
}

std::unique_ptr<sdk::ads::BannerView> BannerAdView::CreateBannerAdView() {
  return std::make_unique<sdk::ads::BannerView>(sdk_, id_, adaptiveSize_,
                                                sdk::ads::AdPosition::Bottom);
}

void BannerAdView::LoadBannerAdView() {
  if (status_ == BannerStatus::Loading || status_ == BannerStatus::Loaded) return;
  DestroyView();
  bannerAdView_ = CreateBannerAdView();
  // DestroyView() returns early when there was no view, so this call covers a first load. It must
  // precede the Handler calls, which belong to the view current at that time.
  guard_.NextAd();
  Trace("load", BannerStatus::Loading);
  ChangeStatus(BannerStatus::Loading);
  // Hiding first keeps the new banner off screen until the listener picks it. The status goes from
  // Loading to Hide to Loaded, and on to Show if the provider chooses this slot.
  bannerAdView_->OnAdLoaded(guard_.Handler<>([](BannerAdView& s) {
    s.Hide();
    engine::Log::Info("BannerAdView id: " + s.id_ + " loaded.");
    s.Trace("loaded", BannerStatus::Loaded);
    s.ChangeStatus(BannerStatus::Loaded);
  }));
  bannerAdView_->OnAdFailedToLoad(guard_.Handler<std::optional<sdk::ads::AdError>>(
      [](BannerAdView& s, const std::optional<sdk::ads::AdError>& error) {
        engine::Log::Info("BannerAdView id: " + s.id_ +
                          " failed to load. Code: " + (error ? error->message : std::string()));
        s.Trace("failed", BannerStatus::FailedToLoad);
        s.ChangeStatus(BannerStatus::FailedToLoad);
      }));
  bannerAdView_->OnAdClosed(guard_.Handler<>([](BannerAdView& s) {
    engine::Log::Info("BannerAdView id: " + s.id_ + " closed.");
    s.Trace("closed", BannerStatus::Closed);
    s.ChangeStatus(BannerStatus::Closed);
  }));
  bannerAdView_->OnAdOpening(guard_.Handler<>([](BannerAdView& s) {
    engine::Log::Info("BannerAdView id: " + s.id_ + " opening.");
    s.Trace("opening", BannerStatus::Opening);
    s.ChangeStatus(BannerStatus::Opening);
  }));
  // Comes last, so that every handler is in place before a result can arrive.
  bannerAdView_->LoadAd(sdk::ads::AdRequest{});
}

void BannerAdView::Show() {
  if (status_ == BannerStatus::Show) return;
  engine::Log::Info("Show Banner " + id_);
  if (bannerAdView_) bannerAdView_->Show();
  Trace("show", BannerStatus::Show);
  ChangeStatus(BannerStatus::Show);
}

// Has no early exit as Show() has: a repeated call reports Hide again.
void BannerAdView::Hide() {
  if (bannerAdView_) bannerAdView_->Hide();
  Trace("hide", BannerStatus::Hide);
  ChangeStatus(BannerStatus::Hide);
}

void BannerAdView::Recreate() {
  DestroyView();
  bannerAdView_.reset();
  // Loading would otherwise be refused for a slot still marked Loading, as it is after a failure
  // while waiting for the timer.
  ChangeStatus(BannerStatus::None);
  LoadBannerAdView();
}

// Leaves the status and the view object in place and tells no listener; Disable() drops the slot
// right afterwards.
void BannerAdView::Destroy() {
  DestroyView();
}

std::pair<float, float> BannerAdView::GetSize() const {
  if (!bannerAdView_) return {0.0f, 0.0f};
  return {bannerAdView_->GetWidthInPixels(), bannerAdView_->GetHeightInPixels()};
}

}  // namespace AdsPlugin::AdMobAds
