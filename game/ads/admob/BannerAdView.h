#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "game/ads/admob/SlotGuard.h"
#include "game/enums/EnumTable.h"
#include "sdk/ads/MobileAds.h"

namespace AdsPlugin::AdMobAds {

enum class BannerStatus : std::int32_t {
  None = 0,
  Loading = 1,
  Loaded = 2,
  FailedToLoad = 3,
  Opening = 4,
  Closed = 5,
  Show = 6,
  Hide = 7,
};

// One banner slot: the SDK banner view of one unit, anchored at the bottom with
// the full-width adaptive size. Its handlers run on the main thread, for the
// view they were given for, whatever thread the SDK raises them on (SlotGuard).
class BannerAdView {
 public:
  using Listener = std::function<void(BannerAdView&)>;
  BannerAdView(sdk::ads::MobileAds& sdk, std::string id, std::int32_t priority, Listener listener);
  ~BannerAdView();
  BannerAdView(const BannerAdView&) = delete;
  BannerAdView& operator=(const BannerAdView&) = delete;

  const std::string& id() const { return id_; }
  std::int32_t Priority() const { return priority_; }
  BannerStatus Status() const { return status_; }
  bool HasView() const { return bannerAdView_ != nullptr; }
  const sdk::ads::BannerView* view() const { return bannerAdView_.get(); }

  void Show();
  void Hide();
  void Recreate();
  void Destroy();
  std::pair<float, float> GetSize() const;
  void ChangeStatus(BannerStatus status);

 private:
  void LoadBannerAdView();
  std::unique_ptr<sdk::ads::BannerView> CreateBannerAdView();
  void DestroyView();
  void Trace(std::string_view what, std::optional<BannerStatus> to) const;

  sdk::ads::MobileAds& sdk_;
  std::string id_;
  std::int32_t priority_;
  BannerStatus status_ = BannerStatus::None;
  Listener onBannerAdViewStatusChangedListener_;
  std::unique_ptr<sdk::ads::BannerView> bannerAdView_;
  sdk::ads::AdSize adaptiveSize_;
  // Last: gone first, before anything its handlers would touch.
  SlotGuard<BannerAdView> guard_{*this};
};

}  // namespace AdsPlugin::AdMobAds

namespace Enums {
template <>
struct EnumTable<AdsPlugin::AdMobAds::BannerStatus> {
  using S = AdsPlugin::AdMobAds::BannerStatus;
  static constexpr std::array<std::pair<S, std::string_view>, 8> entries{{
      {S::None, "None"},
      {S::Loading, "Loading"},
      {S::Loaded, "Loaded"},
      {S::FailedToLoad, "FailedToLoad"},
      {S::Opening, "Opening"},
      {S::Closed, "Closed"},
      {S::Show, "Show"},
      {S::Hide, "Hide"},
  }};
};
}  // namespace Enums
