/*
 * Simulates banner, interstitial and rewarded ads: a load draws its outcome up front and queues a
 * report, and showing a loaded full-screen ad starts a numbered show whose events are queued the
 * same way. Handlers and flags live in an AdState that reports hold weakly, so a report whose ad
 * is gone finds nothing to call unless worker callbacks keep the state alive. Report picks the
 * route: the worker's queue, the host's reserve, or delivery on the requesting thread. An ad's
 * lock may be held while the SDK's lock is taken, not the reverse, and handlers run with neither
 * held.
 */
#include "sdk/ads/MobileAds.h"

#include <algorithm>
#include <utility>

namespace sdk::ads {

namespace detail {

// The mutex guards the flags and handler lists. The unit id, kind and raiseWhenDestroyed are set
// once in AdBase's constructor, which is why some readers take no lock for them.
struct AdState {
  std::mutex mutex;
  std::string unitId;
  std::string kind;
  bool raiseWhenDestroyed = false;  // Settings::workerCallbacks
  bool destroyed = false;
  bool loaded = false;
  bool loading = false;  // a load request not yet reported
  bool showing = false;
  // Shown while still loading: it opens when the load reports (rewarded or not).
  bool showOnLoad = false;
  bool showOnLoadRewarded = false;
  // Keeps its old value after a show ends, so it means something only together with showing.
  std::uint64_t showId = 0;  // the show under way, while showing
  std::vector<std::function<void()>> loaded_, opening, closed, impression;
  std::vector<std::function<void(const std::optional<AdError>&)>> failedToLoad;
  std::vector<std::function<void(const AdError&)>> failedToShow;
  std::vector<std::function<void(const Reward&)>> reward;
};

// Runs the handlers of one list, unless the ad is gone or destroyed by then.
template <typename List, typename... Args>
void Raise(const std::weak_ptr<AdState>& weak, List AdState::*list, const Args&... args) {
  std::shared_ptr<AdState> s = weak.lock();
  if (!s) return;
  // Handlers run from a copy made under the lock, so one may subscribe, show or destroy the same
  // ad without deadlocking or upsetting the loop. A handler added meanwhile waits for the next
  // event, and once the copy is made the rest of it still runs even if an earlier handler destroys
  // the ad.
  List copy;
  {
    std::lock_guard lock(s->mutex);
    if (s->destroyed && !s->raiseWhenDestroyed) return;
    copy = (*s).*list;
  }
  for (auto& h : copy)
    if (h) h(args...);
}

// Whether the show `id` is still up on a live ad.
bool StillUp(const std::weak_ptr<AdState>& weak, std::uint64_t id) {
  std::shared_ptr<AdState> s = weak.lock();
  if (!s) return false;
  std::lock_guard lock(s->mutex);
  // The id matters because an ad can be loaded and shown again: a late report of show 4 must not
  // act on show 5.
  return s->showing && !s->destroyed && s->showId == id;
}

// Ends the show `id`; false when it had already ended.
bool EndShow(const std::weak_ptr<AdState>& weak, std::uint64_t id) {
  std::shared_ptr<AdState> s = weak.lock();
  if (!s) return false;
  std::lock_guard lock(s->mutex);
  // Testing and clearing under one lock lets a single caller win, so repeated closes lead to one
  // closed event.
  if (!s->showing || s->showId != id) return false;
  s->showing = false;
  return true;
}

}  // namespace detail

using detail::AdState;

namespace {
// A unit's own latency applies to loads only; initialisation and failed shows use the general one.
double LoadLatency(const Settings& settings, const std::string& unitId) {
  auto it = settings.unitLatency.find(unitId);
  return it != settings.unitLatency.end() ? it->second : settings.latency;
}
}  // namespace

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  AdSize size;
  size.width = width;
  // GetHeightInPixels ignores this 0 when adaptive is set and computes a height instead.
  size.height = 0;  // chosen by the SDK from the screen
  size.adaptive = true;
  return size;
}

// --- AdBase -------------------------------------------------------------------

AdBase::AdBase(MobileAds& sdk, std::string unitId, std::string kind)
    : state_(std::make_shared<AdState>()), sdk_(sdk) {
  state_->unitId = std::move(unitId);
  state_->kind = std::move(kind);
  state_->raiseWhenDestroyed = sdk.settings().workerCallbacks;
}

// Dropping an ad does not mark it destroyed; it only releases this reference to the state. Pending
// reports then find their weak pointer expired, unless Kept gave them a reference.
AdBase::~AdBase() = default;

// Handlers are appended and later run in the order of subscription. An empty one is stored too,
// and Raise skips it.
#define SDK_ADS_SUBSCRIBE(Name, Type, member) \
  void AdBase::Name(Type h) {                 \
    std::lock_guard lock(state_->mutex);      \
    state_->member.push_back(std::move(h));   \
  }
SDK_ADS_SUBSCRIBE(OnAdLoaded, std::function<void()>, loaded_)
SDK_ADS_SUBSCRIBE(OnAdFailedToLoad, std::function<void(const std::optional<AdError>&)>,
                  failedToLoad)
SDK_ADS_SUBSCRIBE(OnAdOpening, std::function<void()>, opening)
SDK_ADS_SUBSCRIBE(OnAdClosed, std::function<void()>, closed)
SDK_ADS_SUBSCRIBE(OnAdDidRecordImpression, std::function<void()>, impression)
SDK_ADS_SUBSCRIBE(OnAdFailedToShow, std::function<void(const AdError&)>, failedToShow)
#undef SDK_ADS_SUBSCRIBE

const std::string& AdBase::unitId() const {
  return state_->unitId;
}

bool AdBase::destroyed() const {
  std::lock_guard lock(state_->mutex);
  return state_->destroyed;
}

void AdBase::StartLoad() {
  // The draw happens at the request, so the outcome does not depend on timing.
  const bool fill = sdk_.DrawFill(state_->unitId);
  {
    std::lock_guard lock(state_->mutex);
    // Must be set before Report: with inline reports the outcome can arrive inside that call, and
    // setting the flag afterwards would leave the ad loading for good.
    state_->loading = true;
  }
  std::weak_ptr<AdState> weak = state_;
  // The host may run a carried report after the SDK is gone. This handle has then expired, and the
  // deferred show is skipped instead of calling into a dead object.
  std::weak_ptr<MobileAds*> sdk = sdk_.self_;
  std::string failure = sdk_.settings().failure;
  sdk_.Report(
      [weak, sdk, fill, failure, keep = Kept()] {
        bool showNow = false, rewarded = false;
        if (auto s = weak.lock()) {
          std::lock_guard lock(s->mutex);
          s->loading = false;
          // An unfilled load also clears an ad that an earlier load had left ready.
          s->loaded = fill;
          // Taking the deferred show out of the state means a second load's report cannot open it
          // again.
          showNow = std::exchange(s->showOnLoad, false);
          rewarded = s->showOnLoadRewarded;
        }
        if (fill) {
          // The loaded handlers run before the deferred show opens. If one of them destroys the ad
          // or shows it itself, Open sees that in the state and returns.
          detail::Raise(weak, &AdState::loaded_);
          if (auto m = sdk.lock(); showNow && m && *m) (*m)->Open(weak, rewarded);
        } else {
          detail::Raise(weak, &AdState::failedToLoad, std::optional<AdError>(AdError{failure}));
          if (showNow)
            detail::Raise(weak, &AdState::failedToShow,
                          AdError{"The ad is not ready to be shown."});
        }
      },
      LoadLatency(sdk_.settings(), state_->unitId));
}

void AdBase::StartShow(bool rewarded) {
  // Counts every request, including those ignored or refused below.
  sdk_.CountShow();
  bool loaded;
  {
    std::lock_guard lock(state_->mutex);
    // A second request while the ad is up (or waiting for its load) changes nothing.
    if (state_->showing || state_->showOnLoad) return;
    loaded = state_->loaded && !state_->destroyed;
    // A show during a load is only noted here; the load's report then opens the ad or raises
    // failed-to-show. The rewarded flag is stored with it because that report has no other way to
    // know the kind of show.
    if (!loaded && state_->loading && !state_->destroyed) {
      state_->showOnLoad = true;
      state_->showOnLoadRewarded = rewarded;
      return;
    }
  }
  if (loaded) {
    // The lock has been released by now, so Open checks the state again before it commits.
    sdk_.Open(state_, rewarded);
    return;
  }
  std::weak_ptr<AdState> weak = state_;
  sdk_.Report(
      [weak, keep = Kept()] {
        detail::Raise(weak, &AdState::failedToShow, AdError{"The ad is not ready to be shown."});
      },
      sdk_.settings().latency);
}

std::shared_ptr<AdState> AdBase::Kept() const {
  // Under worker callbacks a report must reach the handlers even after the ad object is dropped,
  // so it carries a strong reference. Otherwise null leaves the weak pointer to decide.
  return state_->raiseWhenDestroyed ? state_ : nullptr;
}

void AdBase::MarkDestroyed() {
  sdk_.CountDestroy();
  // Zero can stand for "no show" because NextId increments before returning, so ids start at 1.
  std::uint64_t shown = 0;
  {
    std::lock_guard lock(state_->mutex);
    state_->destroyed = true;
    if (state_->showing) shown = state_->showId;
    // Makes StillUp and EndShow fail for reports still on their way, so a show cut short here
    // raises neither a reward nor a closed event.
    state_->showing = false;
  }
  // A destroyed ad leaves the screen at once.
  if (shown && sdk_.settings().screen) sdk_.settings().screen->Dismiss(shown);
}

// --- BannerView ---------------------------------------------------------------

BannerView::BannerView(MobileAds& sdk, std::string unitId, AdSize size, AdPosition position)
    : AdBase(sdk, std::move(unitId), "banner"),
      size_(size),
      position_(position),
      viewId_(sdk.NextId()) {}

// A view dropped while visible leaves the screen.
BannerView::~BannerView() {
  // Hide reaches the screen through sdk_, so the SDK must outlive any view that is still visible.
  Hide();
}

void BannerView::LoadAd(const AdRequest&) {
  StartLoad();
}

// Visibility belongs to the view's owner thread; it raises no report.
void BannerView::Show() {
  // A banner needs no filled load to appear; only a visible or destroyed view is refused.
  if (visible_ || destroyed()) return;
  visible_ = true;
  if (const auto& screen = sdk_.settings().screen)
    screen->ShowBanner(viewId_, unitId(), GetWidthInPixels(), GetHeightInPixels());
}

void BannerView::Hide() {
  // Pairs each HideBanner with one earlier ShowBanner, so Destroy followed by the destructor hides
  // once.
  if (!visible_) return;
  visible_ = false;
  if (const auto& screen = sdk_.settings().screen) screen->HideBanner(viewId_);
}

void BannerView::Destroy() {
  Hide();
  MarkDestroyed();
}

bool BannerView::visible() const {
  return visible_;
}

float BannerView::GetWidthInPixels() const {
  return static_cast<float>(size_.width == AdSize::kFullWidth ? sdk_.settings().screenWidth
                                                              : size_.width);
}

float BannerView::GetHeightInPixels() const {
  if (!size_.adaptive) return static_cast<float>(size_.height);
  // Anchored adaptive banners take about a fifteenth of the long side, within 50..90.
  const int longSide = std::max(sdk_.settings().screenWidth, sdk_.settings().screenHeight);
  // The default 1920 long side gives 1920 / 15 = 128, cut to 90; 1200 gives 80 and stays; 600
  // gives 40, raised to 50.
  return static_cast<float>(std::clamp(longSide / 15, 50, 90));
}

// --- InterstitialAd / RewardedAd ------------------------------------------------

InterstitialAd::InterstitialAd(MobileAds& sdk, std::string unitId)
    : AdBase(sdk, std::move(unitId), "interstitial") {}
void InterstitialAd::LoadAd(const AdRequest&) {
  StartLoad();
}
void InterstitialAd::Show() {
  StartShow(false);
}
void InterstitialAd::Destroy() {
  MarkDestroyed();
}

RewardedAd::RewardedAd(MobileAds& sdk, std::string unitId)
    : AdBase(sdk, std::move(unitId), "rewarded") {}
void RewardedAd::LoadAd(const AdRequest&) {
  StartLoad();
}
void RewardedAd::OnUserEarnedReward(std::function<void(const Reward&)> h) {
  std::lock_guard lock(state_->mutex);
  state_->reward.push_back(std::move(h));
}
void RewardedAd::Show() {
  StartShow(true);
}
void RewardedAd::Destroy() {
  MarkDestroyed();
}

// --- MobileAds ----------------------------------------------------------------

MobileAds::MobileAds(Settings settings) : settings_(std::move(settings)), random_(settings_.seed) {
  // Started in the constructor body, when the mutex, queue and condition variable that Run uses
  // already exist.
  if (!Inline()) worker_ = std::thread([this] { Run(); });
}

bool MobileAds::Inline() const {
  // Every condition is needed: without a clock or reserve there is nobody to hand a report to, so
  // the worker is used after all. Worker callbacks override the inline setting.
  return settings_.inlineReports && settings_.deterministic && settings_.reserve &&
         settings_.clock && !settings_.workerCallbacks;
}

MobileAds::~MobileAds() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the worker cannot miss it between testing stop_ and starting to
    // wait. The join then lasts until Run has handed over all queued reports, so handlers may
    // still run during destruction.
    stop_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void MobileAds::SetRequestConfiguration(RequestConfiguration configuration) {
  std::lock_guard lock(mutex_);
  configuration_ = std::move(configuration);
}

RequestConfiguration MobileAds::requestConfiguration() {
  std::lock_guard lock(mutex_);
  return configuration_;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> completion) {
  Report(
      [completion = std::move(completion)] {
        if (completion) completion(InitializationStatus{});
      },
      settings_.latency);
}

double MobileAds::Now() const {
  // Uses the host's clock only where reports follow it too; under worker callbacks the time is
  // seconds since this object was built.
  if (settings_.clock && !settings_.workerCallbacks) return settings_.clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::uint64_t MobileAds::NextId() {
  std::lock_guard lock(mutex_);
  return ++ids_;
}

void MobileAds::Open(const std::weak_ptr<detail::AdState>& weak, bool rewarded) {
  std::shared_ptr<AdState> state = weak.lock();
  if (!state) return;
  ShownAd ad;
  {
    std::lock_guard lock(state->mutex);
    if (state->showing || !state->loaded || state->destroyed) return;
    // Showing again therefore needs another filled load.
    state->loaded = false;  // a full-screen ad is shown once
    state->showing = true;
    state->showId = ad.id = NextId();
    ad.unitId = state->unitId;
    ad.kind = state->kind;
  }
  // A loaded ad is up at once, as on a device: the report comes with the next
  // delivery, not after another round trip.
  if (rewarded) ad.rewardAt = Now() + settings_.rewardCountdown;
  const std::uint64_t showId = ad.id;
  std::weak_ptr<MobileAds*> sdk = self_;
  // The screen may keep this close for as long as it likes, so it holds both the SDK and the ad
  // weakly.
  ad.close = [sdk, weak, showId] {
    if (auto s = sdk.lock(); s && *s) (*s)->CloseShown(weak, showId);
  };
  // A copy, so that the report below can present the ad without reaching back into the SDK.
  std::shared_ptr<AdScreen> screen = settings_.screen;
  // With worker callbacks the handlers outlive the ad (see Settings).
  const std::shared_ptr<AdState> keep = state->raiseWhenDestroyed ? state : nullptr;
  Report(
      [weak, screen, ad, keep] {
        // An ad destroyed before this delivery is never presented, though MarkDestroyed has
        // already sent the screen a Dismiss for its id.
        if (!detail::StillUp(weak, ad.id)) return;
        if (screen) screen->Present(ad);
        detail::Raise(weak, &AdState::opening);
        detail::Raise(weak, &AdState::impression);
      },
      0.0);
  // The countdown starts now, not when the screen presents the ad. Without a screen, equal
  // countdown and show duration still earn the reward on the worker's queue, because this job goes
  // in ahead of the closing one. A 3 second duration against a 5 second countdown earns none.
  if (rewarded)
    Report(
        [weak, showId, keep] {
          // Closed before the countdown ran out: no reward.
          if (detail::StillUp(weak, showId)) detail::Raise(weak, &AdState::reward, Reward{});
        },
        settings_.rewardCountdown);
  // Nobody can close it without a screen: it closes by itself.
  if (!screen)
    Report(
        [weak, showId, keep] {
          if (detail::EndShow(weak, showId)) detail::Raise(weak, &AdState::closed);
        },
        settings_.showDuration);
}

void MobileAds::CloseShown(const std::weak_ptr<detail::AdState>& ad, std::uint64_t showId) {
  // Only the call that ends the show goes on, so dismissal and the closed report happen once. The
  // dismissal is immediate on the closing thread, while the handlers wait for a delivery.
  if (!detail::EndShow(ad, showId)) return;
  if (settings_.screen) settings_.screen->Dismiss(showId);
  std::shared_ptr<AdState> keep = ad.lock();
  if (keep && !keep->raiseWhenDestroyed) keep.reset();
  Report([ad, keep] { detail::Raise(ad, &AdState::closed); }, 0.0);
}

int MobileAds::destroyCount() {
  std::lock_guard lock(mutex_);
  return destroys_;
}

int MobileAds::showCount() {
  std::lock_guard lock(mutex_);
  return shows_;
}

void MobileAds::CountDestroy() {
  std::lock_guard lock(mutex_);
  ++destroys_;
}

void MobileAds::CountShow() {
  std::lock_guard lock(mutex_);
  ++shows_;
}

bool MobileAds::DrawFill(const std::string& unitId) {
  double p = settings_.fill;
  if (auto it = settings_.unitFill.find(unitId); it != settings_.unitFill.end()) p = it->second;
  std::lock_guard lock(mutex_);
  // Always draw, so that one unit's fill does not shift the others' outcomes.
  const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
  // The draw lies in [0, 1), so a chance of 1 always fills and 0 never does.
  return u < p;
}

void MobileAds::Report(std::function<void()> report, double delay) {
  if (settings_.workerCallbacks) {
    Job job;
    // The deliver member stays empty on this route, which makes Run call the report itself on the
    // worker.
    job.at = std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(delay));
    job.report = std::move(report);
    Enqueue(std::move(job));
    return;
  }
  if (Inline()) {
    settings_.reserve(settings_.clock() + delay)(std::move(report));
    return;
  }
  Job job;
  if (settings_.deterministic && settings_.reserve && settings_.clock) {
    // Due at once for the worker, because the host does the waiting. Reserving here, on the
    // requesting thread, keeps the order of reservations independent of the worker's timing.
    job.at = std::chrono::steady_clock::now();
    job.deliver = settings_.reserve(settings_.clock() + delay);
  } else {
    // The worker waits out the delay itself here; if the host supplied a clock and reserve, the
    // report still goes through the reservation afterwards.
    job.at = std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(delay));
    if (settings_.reserve && settings_.clock)
      job.deliver = settings_.reserve(settings_.clock() + delay);
  }
  job.report = std::move(report);
  Enqueue(std::move(job));
}

void MobileAds::Enqueue(Job job) {
  {
    std::lock_guard lock(mutex_);
    // Keep the queue ordered by time; equal times keep their request order.
    auto it = jobs_.end();
    while (it != jobs_.begin() && (it - 1)->at > job.at) --it;
    // With jobs at 1, 3 and 5, a new one at 3 passes the 5 and lands behind the old 3.
    jobs_.insert(it, std::move(job));
  }
  cv_.notify_all();
}

void MobileAds::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (jobs_.empty()) {
      // Stopping counts only once the queue is empty, so owed reports go out first.
      if (stop_) return;
      cv_.wait(lock);
      continue;
    }
    // On shutdown every report still owed is handed over at once, so that no
    // reservation is left waiting.
    if (!stop_ && jobs_.front().at > std::chrono::steady_clock::now()) {
      // The loop looks at the front again after waking, since an earlier job may have arrived
      // during the wait.
      cv_.wait_until(lock, jobs_.front().at);
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Reports call back into the SDK, which takes this same non-recursive mutex, so it must be
    // free while they run.
    lock.unlock();
    if (job.deliver) {
      job.deliver(std::move(job.report));
    } else if (job.report) {
      job.report();
    }
    lock.lock();
  }
}

}  // namespace sdk::ads
