/*
 * Passes ad-screen calls to the wrapped screen through the hop and settles the case where a
 * dismissal runs before its presentation. Queued tasks hold the shared State, so the screen and
 * both id sets stay valid even if this object is destroyed first.
 */
#include "game/ads/admob/MainThreadAdScreen.h"

#include <set>

namespace AdsPlugin::AdMobAds {

// Main thread only.
struct MainThreadAdScreen::State {
  std::shared_ptr<sdk::ads::AdScreen> screen;
  std::set<std::uint64_t> presented;
  std::set<std::uint64_t> dismissedFirst;
};

MainThreadAdScreen::MainThreadAdScreen(std::shared_ptr<sdk::ads::AdScreen> screen,
                                       MainThreadHop hop)
    : state_(std::make_shared<State>()), hop_(std::move(hop)) {
  state_->screen = std::move(screen);
}

void MainThreadAdScreen::ShowBanner(std::uint64_t viewId, const std::string& unitId, float width,
                                    float height) {
  hop_.Run([state = state_, viewId, unitId, width, height] {
    state->screen->ShowBanner(viewId, unitId, width, height);
  });
}

void MainThreadAdScreen::HideBanner(std::uint64_t viewId) {
  hop_.Run([state = state_, viewId] { state->screen->HideBanner(viewId); });
}

void MainThreadAdScreen::Present(const sdk::ads::ShownAd& ad) {
  hop_.Run([state = state_, ad] {
    // If Dismiss(7) ran first, 7 waits in dismissedFirst; Present(7) removes it and returns, so
    // the screen is never asked to show that ad.
    if (state->dismissedFirst.erase(ad.id)) return;
    state->presented.insert(ad.id);
    state->screen->Present(ad);
  });
}

void MainThreadAdScreen::Dismiss(std::uint64_t id) {
  hop_.Run([state = state_, id] {
    if (!state->presented.erase(id)) {
      state->dismissedFirst.insert(id);
      return;
    }
    state->screen->Dismiss(id);
  });
}

}  // namespace AdsPlugin::AdMobAds
