#include "game/ads/admob/BannerAdView.h"

#include "engine/platform/Log.h"

namespace AdsPlugin::AdMobAds {

BannerAdView::BannerAdView(sdk::ads::MobileAds& sdk, std::string id, std::int32_t priority,
                           Listener listener)
    : sdk_(sdk),
      id_(std::move(id)),
      priority_(priority),
      onBannerAdViewStatusChangedListener_(std::move(listener)) {
  adaptiveSize_ = sdk::ads::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(
      sdk::ads::AdSize::kFullWidth);
  ChangeStatus(BannerStatus::None);
  LoadBannerAdView();
}

BannerAdView::~BannerAdView() = default;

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
  if (bannerAdView_) bannerAdView_->Destroy();
  bannerAdView_ = CreateBannerAdView();
  ChangeStatus(BannerStatus::Loading);
  bannerAdView_->OnAdLoaded([this] {
    Hide();
    engine::Log::Info("BannerAdView id: " + id_ + " loaded.");
    ChangeStatus(BannerStatus::Loaded);
  });
  bannerAdView_->OnAdFailedToLoad([this](const std::optional<sdk::ads::AdError>& error) {
    engine::Log::Info("BannerAdView id: " + id_ +
                      " failed to load. Code: " + (error ? error->message : std::string()));
    ChangeStatus(BannerStatus::FailedToLoad);
  });
  bannerAdView_->OnAdClosed([this] {
    engine::Log::Info("BannerAdView id: " + id_ + " closed.");
    ChangeStatus(BannerStatus::Closed);
  });
  bannerAdView_->OnAdOpening([this] {
    engine::Log::Info("BannerAdView id: " + id_ + " opening.");
    ChangeStatus(BannerStatus::Opening);
  });
  bannerAdView_->LoadAd(sdk::ads::AdRequest{});
}

void BannerAdView::Show() {
  if (status_ == BannerStatus::Show) return;
  engine::Log::Info("Show Banner " + id_);
  if (bannerAdView_) bannerAdView_->Show();
  ChangeStatus(BannerStatus::Show);
}

void BannerAdView::Hide() {
  if (bannerAdView_) bannerAdView_->Hide();
  ChangeStatus(BannerStatus::Hide);
}

void BannerAdView::Recreate() {
  if (bannerAdView_) {
    bannerAdView_->Destroy();
    bannerAdView_.reset();
  }
  ChangeStatus(BannerStatus::None);
  LoadBannerAdView();
}

void BannerAdView::Destroy() {
  if (bannerAdView_) bannerAdView_->Destroy();
}

std::pair<float, float> BannerAdView::GetSize() const {
  if (!bannerAdView_) return {0.0f, 0.0f};
  return {bannerAdView_->GetWidthInPixels(), bannerAdView_->GetHeightInPixels()};
}

}  // namespace AdsPlugin::AdMobAds
