/*
 * Runs the game's ads over the SDK on the main thread. Initialize() starts the SDK, whose
 * completion report builds the banner and interstitial lists, each slot starting its own load.
 * Slots then report status changes to a listener here, which shows the best loaded banner, reloads
 * a closed full-screen ad at once and schedules a timed reload after a failure. A slot's
 * Priority() is also its index in the list, so currentBannerPriority can be used as a position,
 * and searches run from the last index down. While a list is absent, requests on it do nothing.
 */
#include "game/ads/admob/AdMobAdsProvider.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "game/ads/admob/AdMobAdsProviderSettings.h"
#include "game/ads/admob/AdTrace.h"
#include "game/ads/admob/AdsSettings.h"
#include "game/ads/admob/MainThreadAdScreen.h"
#include "game/ads/admob/RecreateTimer.h"
#include "game/ads/admob/TestAdScreen.h"

namespace AdsPlugin::AdMobAds {

namespace {

// Reports reach the main thread through the engine's queue: reserved at the
// request with their due time, handed over by the SDK's worker.
void WireToMainThread(sdk::ads::Settings& settings) {
  engine::Engine& eng = engine::Engine::Get();
  settings.deterministic = eng.tasks().deterministic();
  settings.clock = [] { return engine::Engine::Get().RealTime(); };
  settings.inlineReports = eng.config().Setting("workers") == "inline";
  // Called by the SDK when a request is made; the expectation is captured by value, so the
  // returned function can fulfil it long after this call has ended.
  settings.reserve = [](double due) -> sdk::ads::Deliver {
    auto expectation = engine::Engine::Get().tasks().Expect(due);
    return [expectation](std::function<void()> report) {
      engine::MainThreadQueue::Fulfil(expectation, std::move(report));
    };
  };
}

// The braces pick the iterator-range constructor, which copies each view into a string of its own,
// as the slots store their ids as strings.
std::vector<std::string> Ids(std::initializer_list<std::string_view> ids) {
  return {ids.begin(), ids.end()};
}

}  // namespace

sdk::ads::Settings AdMobAdsProvider::DefaultSdkSettings() {
  return RunSettings(engine::Engine::Get().config());
}

sdk::ads::Settings AdMobAdsProvider::GameSdkSettings() {
  sdk::ads::Settings settings = DefaultSdkSettings();
  settings.screen = std::make_shared<TestAdScreen>();
  return settings;
}

AdMobAdsProvider::AdMobAdsProvider() : AdMobAdsProvider(GameSdkSettings()) {}

AdMobAdsProvider::AdMobAdsProvider(sdk::ads::Settings settings)
    : self_(std::make_shared<AdMobAdsProvider*>(this)) {
  // The cast must come before the wrap below, which moves settings.screen away. For any other kind
  // of screen, or none, screen_ stays null.
  screen_ = std::dynamic_pointer_cast<TestAdScreen>(settings.screen);
  if (settings.screen)
    settings.screen = std::make_shared<MainThreadAdScreen>(std::move(settings.screen), hop_);
  // Overwrites the clock, the delivery and the report mode of the given settings, so values a
  // caller put there have no effect.
  WireToMainThread(settings);
  sdk_ = std::make_unique<sdk::ads::MobileAds>(std::move(settings));
}

AdMobAdsProvider::~AdMobAdsProvider() {
  // self_ is emptied before the slots go, so an initialization report that is still queued finds
  // null instead of a provider half torn down.
  hop_.Close();
  *self_ = nullptr;
  // The test ads leave the screen with their provider.
  if (screen_) screen_->Detach();
  // The slots drop their ads before the SDK goes.
  bannerAdViews.reset();
  // The explicit resets are needed: the lists are declared before sdk_, so plain member
  // destruction would drop them after it, while their slots still refer to the SDK.
  interstitialAdViews.reset();
  rewardedAdViews.reset();
}

void AdMobAdsProvider::Initialize() {
  TraceAd("init");
  sdk::ads::RequestConfiguration configuration;
  configuration.testDeviceIds.emplace_back(AdMobAdsProviderSettings::TEST_DEVICE_ID);
  sdk_->SetRequestConfiguration(std::move(configuration));
  std::weak_ptr<AdMobAdsProvider*> weak = self_;
  // The callback captures a copy of the hop and a weak pointer, not this, because it may run on an
  // SDK thread after the provider is gone. The provider is looked up only once the hop has brought
  // the call over.
  sdk_->Initialize([weak, hop = hop_](const sdk::ads::InitializationStatus&) {
    hop.Run([weak] {
      if (auto self = weak.lock(); self && *self) (*self)->OnInitializationComplete();
    });
  });
}

void AdMobAdsProvider::OnInitializationComplete() {
  try {
    using S = AdMobAdsProviderSettings;
    // The order sets the priorities: low gets 0, medium 1, high 2. No rewarded list is built here.
    LoadBannerAds(Ids({S::LOW_BANNER_AD_ID, S::MEDIUM_BANNER_AD_ID, S::HIGH_BANNER_AD_ID}));
    LoadInterstitialAds(
        Ids({S::LOW_INTERSTITIAL_AD_ID, S::MEDIUM_INTERSTITIAL_AD_ID, S::HIGH_INTERSTITIAL_AD_ID}));
    // Set only after both lists are built; an exception from either leaves init false and ends up
    // in the log.
    init = true;
    TraceAd("initialized");
  } catch (const std::exception& e) {
    engine::Log::Info(e.what());
  }
}

// --- building the lists ---------------------------------------------------------

void AdMobAdsProvider::LoadBannerAds(const std::vector<std::string>& ids) {
  if (ids.empty()) throw std::runtime_error("Banner ids array is empty.");
  // Starts with null entries, since the slots are built one by one and their constructors already
  // call the listener. That is why code reading the list checks each entry for null.
  bannerAdViews.emplace(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto slot =
        std::make_shared<BannerAdView>(*sdk_, ids[i], static_cast<std::int32_t>(i),
                                       [this](BannerAdView& s) { OnBannerAdViewStatusChanged(s); });
    // Tolerates a list dropped while the slot was being built; the slot then ends with the local
    // pointer.
    if (bannerAdViews) (*bannerAdViews)[i] = std::move(slot);
  }
}

void AdMobAdsProvider::LoadInterstitialAds(const std::vector<std::string>& ids) {
  if (ids.empty()) throw std::runtime_error("Interstitial ids array is empty.");
  interstitialAdViews.emplace(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto slot = std::make_shared<InterstitialAdView>(
        *sdk_, ids[i], static_cast<std::int32_t>(i),
        [this](InterstitialAdView& s) { OnInterstitialAdViewStatusChanged(s); });
    if (interstitialAdViews) (*interstitialAdViews)[i] = std::move(slot);
  }
}

void AdMobAdsProvider::LoadRewardedAds(const std::vector<std::string>& ids) {
  if (ids.empty()) throw std::runtime_error("Rewarded ads ids array is empty.");
  rewardedAdViews.emplace(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto slot = std::make_shared<RewardedAdView>(
        *sdk_, ids[i], static_cast<std::int32_t>(i),
        [this](RewardedAdView& s) { OnRewardedAdViewStatusChanged(s); });
    if (rewardedAdViews) (*rewardedAdViews)[i] = std::move(slot);
  }
}

// --- listeners -------------------------------------------------------------------

void AdMobAdsProvider::OnBannerAdViewStatusChanged(BannerAdView& slot) {
  // Show() and Hide() report back through this same listener, so it is entered again while
  // handling Loaded. Those nested calls return at the Loaded test below, which keeps the recursion
  // short.
  if (slot.Status() == BannerStatus::FailedToLoad) {
    BannerRecreate(slot);
    return;
  }
  if (slot.Status() != BannerStatus::Loaded) return;
  const std::int32_t c = currentBannerPriority;
  const std::int32_t p = slot.Priority();
  if (c == NONE_BANNER_PRIORITY) {
    currentBannerPriority = p;
    slot.Show();
  } else if (c < p) {
    // A better banner replaces the current one. With slot 0 on screen and slot 2 just loaded, slot
    // 0 is hidden, the current priority becomes 2 and slot 2 is shown. If slot 1 loads after that,
    // no branch matches and it stays Loaded in reserve.
    if (bannerAdViews && c < static_cast<std::int32_t>(bannerAdViews->size()))
      if (BannerAdView* old = (*bannerAdViews)[c].get()) old->Hide();
    currentBannerPriority = p;
    slot.Show();
  } else if (c == p) {
    // The current slot has loaded again, and loading left it hidden.
    slot.Show();
  }
}

// A closed ad is spent, so its slot loads the next one immediately; only a failed load waits for
// the timer. The other statuses need no action here.
void AdMobAdsProvider::OnInterstitialAdViewStatusChanged(InterstitialAdView& slot) {
  if (slot.Status() == InterStatus::FailedToLoad) {
    InterstitialRecreate(slot);
  } else if (slot.Status() == InterStatus::Closed) {
    slot.Recreate();
  }
}

void AdMobAdsProvider::OnRewardedAdViewStatusChanged(RewardedAdView& slot) {
  if (slot.Status() == RewardStatus::FailedToLoad) {
    engine::Log::Info("Start Coroutine Recreate " + std::to_string(slot.Priority()) + " Reward");
    RewardRecreate(slot);
  } else if (slot.Status() == RewardStatus::Closed) {
    slot.Recreate();
  }
}

// --- reloads ---------------------------------------------------------------------

template <class Slot>
void AdMobAdsProvider::ScheduleRecreate(
    const std::optional<std::vector<std::shared_ptr<Slot>>>& list, Slot& slot) {
  // The timer holds the slot weakly: a slot dropped meanwhile is not reloaded.
  std::weak_ptr<Slot> weak;
  // Finds the shared pointer that owns the slot. If the slot is not in the list, weak stays empty
  // and the timer fires without effect.
  if (list)
    for (const auto& s : *list)
      if (s.get() == &slot) weak = s;
  engine::GameObject* object = engine::Engine::Get().world().CreateObject("RecreateTimer");
  auto* timer = object->AddComponent<RecreateTimer>();
  timer->Initialize([weak] {
    if (auto s = weak.lock()) s->Recreate();
  });
}

// Loading is set although no request runs yet: it makes ShowBannerAd() pass over the slot during
// the wait instead of reloading it early. When the timer fires, Recreate() resets the status to
// None, without which the load would be refused.
void AdMobAdsProvider::BannerRecreate(BannerAdView& slot) {
  slot.ChangeStatus(BannerStatus::Loading);
  ScheduleRecreate(bannerAdViews, slot);
}

void AdMobAdsProvider::InterstitialRecreate(InterstitialAdView& slot) {
  slot.ChangeStatus(InterStatus::Loading);
  ScheduleRecreate(interstitialAdViews, slot);
}

void AdMobAdsProvider::RewardRecreate(RewardedAdView& slot) {
  slot.ChangeStatus(RewardStatus::Loading);
  ScheduleRecreate(rewardedAdViews, slot);
}

// --- requests --------------------------------------------------------------------

void AdMobAdsProvider::ShowBannerAd() {
  if (!bannerAdViews) return;  // dropped by Disable(), or not built yet
  auto& list = *bannerAdViews;
  // Once a banner has been chosen, only that one is shown again; the search below is for the time
  // before any choice.
  if (currentBannerPriority != NONE_BANNER_PRIORITY) {
    if (BannerAdView* s = list[currentBannerPriority].get()) s->Show();
    return;
  }
  // The index is signed so that the loop can end below 0; an unsigned one would wrap round.
  for (auto i = static_cast<std::int32_t>(list.size()) - 1; i >= 0; --i) {
    BannerAdView* s = list[i].get();
    if (!s) continue;
    const BannerStatus st = s->Status();
    if (st == BannerStatus::Loaded) {
      currentBannerPriority = s->Priority();
      s->Show();
      return;
    }
    if (st == BannerStatus::Loading || st == BannerStatus::Hide) continue;
    s->Recreate();
  }
}

// Keeps currentBannerPriority, so ShowBannerAd() brings the same banner back.
void AdMobAdsProvider::HideBannerAd() {
  if (!bannerAdViews || currentBannerPriority == NONE_BANNER_PRIORITY) return;
  if (BannerAdView* s = (*bannerAdViews)[currentBannerPriority].get()) s->Hide();
}

std::pair<float, float> AdMobAdsProvider::GetBannerAdSize() {
  if (!bannerAdViews || currentBannerPriority == NONE_BANNER_PRIORITY) return {0.0f, 0.0f};
  if (BannerAdView* s = (*bannerAdViews)[currentBannerPriority].get()) return s->GetSize();
  return {0.0f, 0.0f};
}

namespace {
// An absent list and null entries count as not loaded. The status must match exactly: a banner
// already on screen has status Show and does not make BannerAdReady() true.
template <class List, class Status>
bool AnyLoaded(const List& list, Status loaded) {
  if (!list) return false;
  for (const auto& s : *list)
    if (s && s->Status() == loaded) return true;
  return false;
}
}  // namespace

bool AdMobAdsProvider::BannerAdReady() {
  return AnyLoaded(bannerAdViews, BannerStatus::Loaded);
}
bool AdMobAdsProvider::InterstitialAdReady() {
  return AnyLoaded(interstitialAdViews, InterStatus::Loaded);
}
bool AdMobAdsProvider::RewardedAdReady() {
  return AnyLoaded(rewardedAdViews, RewardStatus::Loaded);
}

// Shows the best loaded ad and reloads the idle ones passed on the way. With slot 2 FailedToShow
// and slots 1 and 0 Loaded, slot 2 is recreated, slot 1 is shown and slot 0 is not touched.
void AdMobAdsProvider::ShowInterstitialAd() {
  if (!interstitialAdViews) return;
  auto& list = *interstitialAdViews;
  for (auto i = static_cast<std::int32_t>(list.size()) - 1; i >= 0; --i) {
    InterstitialAdView* s = list[i].get();
    if (!s || s->Status() == InterStatus::Loading) continue;
    if (s->Status() == InterStatus::Loaded) {
      s->Show();
      return;
    }
    s->Recreate();
  }
}

void AdMobAdsProvider::ShowRewardedAd(std::function<void()> onUserWatchedRewardedAdListener) {
  if (!rewardedAdViews) return;  // the game builds no rewarded slots
  auto& list = *rewardedAdViews;
  for (auto i = static_cast<std::int32_t>(list.size()) - 1; i >= 0; --i) {
    RewardedAdView* s = list[i].get();
    if (!s || s->Status() == RewardStatus::Loading) continue;
    if (s->Status() == RewardStatus::Loaded) {
      // The listener is moved into the one slot that shows, and the return keeps it from being
      // used again. If no slot is loaded, it is dropped without being called.
      s->Show(std::move(onUserWatchedRewardedAdListener));
      return;
    }
    s->Recreate();
  }
}

void AdMobAdsProvider::Disable() {
  // Before the slots are built there is no banner to destroy: nothing to do.
  if (!bannerAdViews) return;
  for (auto& s : *bannerAdViews)
    if (s) s->Destroy();
  // Only the banners go; the full-screen lists stay. currentBannerPriority keeps its value, which
  // is why the banner methods test the list before using it as an index. Pending reload timers
  // find their slots expired.
  bannerAdViews.reset();
}

}  // namespace AdsPlugin::AdMobAds
