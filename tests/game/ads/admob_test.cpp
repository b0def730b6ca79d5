#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/ads/AdsPlugin.h"
#include "game/ads/admob/AdMobAdsProvider.h"
#include "game/ads/admob/AdMobAdsProviderSettings.h"
#include "game/ads/admob/RecreateTimer.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AdsPlugin::AdMobAds;
using S = AdMobAdsProviderSettings;

const std::string kLowBanner(S::LOW_BANNER_AD_ID);
const std::string kMediumBanner(S::MEDIUM_BANNER_AD_ID);
const std::string kHighBanner(S::HIGH_BANNER_AD_ID);
const std::string kMediumInter(S::MEDIUM_INTERSTITIAL_AD_ID);
const std::string kHighInter(S::HIGH_INTERSTITIAL_AD_ID);

// A headless engine whose trace holds the debug lines; a provider over the SDK
// stand-in with the test's fill and latencies (1 s unless a test says so).
struct AdMob : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the provider goes before the engine
  // it runs on, and the engine before the directory that holds its trace.
  testing_support::TempDir traceDir;
  testing_support::HeadlessEngine h{Config(traceDir.path() / "trace.jsonl")};
  std::unique_ptr<AdMobAdsProvider> p;

  static engine::EngineConfig Config(const std::filesystem::path& trace) {
    engine::EngineConfig config;
    config.traceFile = trace.string();
    config.quietLog = true;
    return config;
  }
  void SetUp() override { h.world().CreateScene("Ads"); }

  sdk::ads::Settings Fill(double fill) {
    sdk::ads::Settings s = AdMobAdsProvider::DefaultSdkSettings();
    s.fill = fill;
    s.latency = 1.0;
    return s;
  }
  // A provider whose slots are built by the time the call returns.
  void Start(sdk::ads::Settings s) {
    p = std::make_unique<AdMobAdsProvider>(std::move(s));
    p->Initialize();
    // Initialisation completes one latency after the call, at about 1.0 s, and the slots start
    // loading there. With a 1 s load they report at about 2.0, which is why tests that use Start
    // wait until 2.1 or 2.2.
    Until(Now() + 1.2);
    ASSERT_TRUE(p->Initialized());
  }
  double Now() { return h.engine->RealTime(); }
  // Runs whole frames, so it may stop slightly past t; a time already reached runs none.
  void Until(double t) {
    while (Now() < t) h.Frames(1);
  }
  // Needs the lists that initialisation builds. The index is the priority: 0 low, 1 medium, 2
  // high.
  BannerAdView& Banner(int i) { return *(*p->bannerAdViews)[i]; }
  InterstitialAdView& Inter(int i) { return *(*p->interstitialAdViews)[i]; }

  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    for (const std::string& line : testing_support::ReadLines(traceDir.path() / "trace.jsonl")) {
      // With exceptions off, a line that isn't complete JSON comes back discarded and is skipped
      // instead of ending the test.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("ev", "") == "log") out.push_back(j.value("text", ""));
    }
    return out;
  }
  long Count(const std::string& text) {
    // Whole texts are compared, so a line with anything extra in it doesn't count.
    auto logs = Logs();
    return std::count(logs.begin(), logs.end(), text);
  }
  // One per reload that is waiting out its delay; zero means no slot is parked.
  std::size_t Timers() { return h.world().FindObjectsOfType<RecreateTimer>().size(); }
};

// The listener runs inside the constructors, before any frame, so the lists are filled as soon as
// the slots exist. The provider isn't initialised here and only lends its SDK.
TEST_F(AdMob, SlotConstructionCallsTheListenerWithNoneThenLoading) {
  p = std::make_unique<AdMobAdsProvider>(Fill(1));
  std::vector<int> banner, inter, reward;
  BannerAdView b(p->sdk(), "b", 0,
                 [&](BannerAdView& s) { banner.push_back(static_cast<int>(s.Status())); });
  InterstitialAdView i(p->sdk(), "i", 0, [&](InterstitialAdView& s) {
    inter.push_back(static_cast<int>(s.Status()));
  });
  RewardedAdView r(p->sdk(), "r", 0,
                   [&](RewardedAdView& s) { reward.push_back(static_cast<int>(s.Status())); });
  const std::vector<int> noneThenLoading{0, 1};  // None = 0, Loading = 1 in all three
  EXPECT_EQ(banner, noneThenLoading);
  EXPECT_EQ(inter, noneThenLoading);
  EXPECT_EQ(reward, noneThenLoading);
}

TEST_F(AdMob, BannerSlotHidesEveryLoadAndShowsOnce) {
  p = std::make_unique<AdMobAdsProvider>(Fill(1));
  std::vector<BannerStatus> seen;
  BannerAdView b(p->sdk(), "unit-b", 0, [&](BannerAdView& s) { seen.push_back(s.Status()); });
  // The load is due at 1.0. The slot reports Hide first and Loaded second, so a finished load
  // doesn't put a banner on the screen by itself.
  Until(1.1);
  using B = BannerStatus;
  EXPECT_EQ(seen, (std::vector<B>{B::None, B::Loading, B::Hide, B::Loaded}));
  EXPECT_FALSE(b.view()->visible());
  EXPECT_EQ(Count("BannerAdView id: unit-b loaded."), 1);

  b.Show();
  b.Show();  // already shown: no line, no SDK call, no listener call
  EXPECT_EQ(Count("Show Banner unit-b"), 1);
  // Four reports up to the load, plus one for the first Show.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_TRUE(b.view()->visible());
  EXPECT_EQ(b.GetSize(), (std::pair<float, float>{540.0f, 64.0f}));

  const int destroyed = p->sdk().destroyCount();
  b.Recreate();
  EXPECT_EQ(p->sdk().destroyCount(), destroyed + 1);
  EXPECT_EQ(std::vector<B>(seen.end() - 2, seen.end()), (std::vector<B>{B::None, B::Loading}));
  EXPECT_FALSE(b.view()->visible()) << "a fresh view";
}

// A slot on its own stays at FailedToLoad; waiting and loading again is the provider's part,
// tested further down. A null listener is accepted.
TEST_F(AdMob, BannerSlotLogsTheLoadErrorText) {
  auto s = Fill(0);
  s.failure = "Request timed out.";
  p = std::make_unique<AdMobAdsProvider>(s);
  BannerAdView b(p->sdk(), "unit-b", 0, nullptr);
  Until(1.1);
  EXPECT_EQ(b.Status(), BannerStatus::FailedToLoad);
  EXPECT_EQ(Count("BannerAdView id: unit-b failed to load. Code: Request timed out."), 1);
}

TEST_F(AdMob, InterstitialSlotShowWaitsForTheSdkReports) {
  auto s = Fill(1);
  s.showDuration = 2.0;
  p = std::make_unique<AdMobAdsProvider>(s);
  std::vector<InterStatus> seen;
  InterstitialAdView i(p->sdk(), "unit-i", 0,
                       [&](InterstitialAdView& s) { seen.push_back(s.Status()); });
  // Refused by the slot itself: the SDK's show count is still only 1 after the second call, so
  // this one didn't reach it.
  i.Show();
  EXPECT_EQ(Count("InterstitialAd id: unit-i wasn't ready yet."), 1);
  EXPECT_EQ(i.Status(), InterStatus::Loading);
  Until(1.1);
  ASSERT_EQ(i.Status(), InterStatus::Loaded);
  i.Show();
  EXPECT_EQ(i.Status(), InterStatus::Loaded) << "unchanged until the SDK reports";
  EXPECT_EQ(p->sdk().showCount(), 1);
  // Shown at about 1.1, the ad opens and records its impression at once and closes 2 s later, at
  // about 3.1. So 2.2 falls while it is up and 4.2 after its close.
  Until(2.2);
  EXPECT_EQ(i.Status(), InterStatus::RecordImpression);
  Until(4.2);
  using I = InterStatus;
  EXPECT_EQ(seen, (std::vector<I>{I::None, I::Loading, I::Loaded, I::Opening, I::RecordImpression,
                                  I::Closed}));
  for (const char* what : {"loaded.", "opening.", "record impression.", "closed."})
    EXPECT_EQ(Count(std::string("InterstitialAdView id: unit-i ") + what), 1) << what;

  const int destroyed = p->sdk().destroyCount();
  i.Recreate();
  EXPECT_EQ(p->sdk().destroyCount(), destroyed + 1) << "the old ad is destroyed";
  EXPECT_EQ(i.Status(), InterStatus::Loading);
}

// The load is due at 1.0 and the two accepted shows come at about 1.1, so the reward falls at
// about 6.1, between the checks at 6.0 and 6.3. Two runs of the callback, not three, show that the
// refused first call subscribed nothing.
TEST_F(AdMob, RewardedSlotRunsTheCallbackAfterBothRewardLinesOncePerShow) {
  p = std::make_unique<AdMobAdsProvider>(Fill(1));
  RewardedAdView r(p->sdk(), "unit-r", 0, nullptr);
  int rewarded = 0;
  std::size_t linesAtReward = 0;
  auto callback = [&] {
    ++rewarded;
    // Each run overwrites this, so it ends as the number of log lines at the last run.
    linesAtReward = Logs().size();
  };
  r.Show(callback);
  EXPECT_EQ(Count("RewardedAd id: unit-r wasn't ready yet."), 1);
  Until(1.1);
  ASSERT_EQ(r.Status(), RewardStatus::Loaded);
  r.Show(callback);
  r.Show(callback);  // before it opens: the handlers are subscribed twice
  Until(6.0);
  EXPECT_EQ(rewarded, 0) << "the reward comes after the 5-second countdown from the opening";
  Until(6.3);
  EXPECT_EQ(rewarded, 2);
  auto logs = Logs();
  const auto earned = std::find(logs.begin(), logs.end(),
                                "The user earned the reward from rewardedAd id: unit-r .");
  const auto close = std::find(logs.begin(), logs.end(), "Close Rewarded Ad: unit-r .");
  ASSERT_NE(earned, logs.end());
  ASSERT_NE(close, logs.end());
  EXPECT_LT(earned, close);
  // If the closing line is at index 7, at least 8 lines must have been in the log when the
  // callback ran.
  EXPECT_GE(linesAtReward, static_cast<std::size_t>(close - logs.begin()) + 1)
      << "the callback runs after both lines";

  const int destroyed = p->sdk().destroyCount();
  r.Recreate();
  EXPECT_EQ(p->sdk().destroyCount(), destroyed) << "dropped without an SDK destroy";
  EXPECT_EQ(r.Status(), RewardStatus::Loading);
}

TEST_F(AdMob, BannerWaterfallShowsMediumThenHighAndKeepsLowHidden) {
  auto s = Fill(1);
  // The slots start loading at 1.0, so medium is due at 2.0, high at 3.0 and low at 4.0. The steps
  // below look 0.2 s after each of them: medium shows first, high replaces it, and low arrives
  // when a better one is already up.
  s.unitLatency = {{kLowBanner, 3.0}, {kMediumBanner, 1.0}, {kHighBanner, 2.0}};
  Start(s);
  p->ShowBannerAd();  // before any load: every slot is loading, nothing happens
  EXPECT_EQ(p->currentBannerPriority, AdMobAdsProvider::NONE_BANNER_PRIORITY);
  EXPECT_EQ(p->sdk().destroyCount(), 0) << "nothing restarted";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Banner(i).Status(), BannerStatus::Loading);
  EXPECT_EQ(p->GetBannerAdSize(), (std::pair<float, float>{0, 0}));

  Until(2.2);
  EXPECT_EQ(p->currentBannerPriority, 1);
  EXPECT_EQ(Banner(1).Status(), BannerStatus::Show);
  EXPECT_TRUE(Banner(1).view()->visible());
  Until(3.2);
  EXPECT_EQ(p->currentBannerPriority, 2);
  EXPECT_EQ(Banner(1).Status(), BannerStatus::Hide);
  EXPECT_FALSE(Banner(1).view()->visible());
  EXPECT_EQ(Banner(2).Status(), BannerStatus::Show);
  Until(4.2);
  EXPECT_EQ(p->currentBannerPriority, 2);
  EXPECT_EQ(Banner(0).Status(), BannerStatus::Loaded);
  EXPECT_FALSE(Banner(0).view()->visible());
  EXPECT_TRUE(p->BannerAdReady());
  EXPECT_EQ(p->GetBannerAdSize(), (std::pair<float, float>{540.0f, 64.0f}));

  // Hide and show again: the same slot.
  p->HideBannerAd();
  EXPECT_EQ(Banner(2).Status(), BannerStatus::Hide);
  // Hiding keeps the choice, which lets the next ShowBannerAd bring back the same slot.
  EXPECT_EQ(p->currentBannerPriority, 2);
  p->ShowBannerAd();
  EXPECT_EQ(Banner(2).Status(), BannerStatus::Show);
  EXPECT_TRUE(Banner(2).view()->visible());

  // The chosen banner reports another load: hidden by its handler, shown again.
  Banner(2).Recreate();
  // High keeps its 2 s latency when it is recreated, so its load lands just inside this wait.
  Until(Now() + 2.1);
  EXPECT_EQ(Banner(2).Status(), BannerStatus::Show);
  EXPECT_TRUE(Banner(2).view()->visible());
  // One line for its first win, one after the hide and one after the reload.
  EXPECT_EQ(Count("Show Banner " + kHighBanner), 3);
  EXPECT_EQ(Count("Show Banner " + kLowBanner), 0);
}

// Loaded at 2.0 and shown at about 2.2, the high ad closes at about 4.2 and has loaded again by
// about 5.2. The zero timers check that a close skips the delay a failed load has to wait.
TEST_F(AdMob, InterstitialShownClosedAndReloadedAtOnce) {
  auto s = Fill(1);
  s.showDuration = 2.0;
  Start(s);
  Until(2.2);
  ASSERT_TRUE(p->InterstitialAdReady());
  p->ShowInterstitialAd();
  Until(3.3);
  EXPECT_EQ(Inter(2).Status(), InterStatus::RecordImpression);
  // Read while the ad is up, so the one destroy counted later belongs to the replacement after the
  // close.
  const int destroyed = p->sdk().destroyCount();
  Until(4.3);  // opened at once, closed by itself 2 s later
  EXPECT_EQ(Count("InterstitialAdView id: " + kHighInter + " closed."), 1);
  EXPECT_EQ(Inter(2).Status(), InterStatus::Loading) << "replaced by a fresh load at once";
  EXPECT_EQ(p->sdk().destroyCount(), destroyed + 1);
  EXPECT_EQ(Timers(), 0u);
  Until(5.3);
  EXPECT_EQ(Inter(2).Status(), InterStatus::Loaded);
}

TEST_F(AdMob, FailedToShowHighIsRestartedAndMediumShown) {
  Start(Fill(1));
  Until(2.2);
  // Forces the status by hand, so the next request has to pass over the best slot.
  Inter(2).ChangeStatus(InterStatus::FailedToShow);
  p->ShowInterstitialAd();
  EXPECT_EQ(Inter(2).Status(), InterStatus::Loading) << "restarted";
  // Only the medium ad was handed to the SDK; the restarted slot wasn't.
  EXPECT_EQ(p->sdk().showCount(), 1);
  Until(3.3);
  EXPECT_EQ(Inter(1).Status(), InterStatus::RecordImpression);
  EXPECT_EQ(Count("InterstitialAdView id: " + kMediumInter + " opening."), 1);
}

// The load fails at 2.0, the timer runs until 32.0, and the second load fails at 33.0. Until waits
// on real time as well, so it still gets there while the game's time stands still.
TEST_F(AdMob, AFailedLoadReloadsAfterThirtyRealSecondsAlsoAtTimeScaleZero) {
  auto s = Fill(1);
  s.unitFill = {{kHighBanner, 0.0}};
  Start(s);
  h.engine->time().timeScale = 0.0f;
  Until(2.1);  // the load fails at 2.0
  EXPECT_EQ(Banner(2).Status(), BannerStatus::Loading) << "parked until the timer fires";
  EXPECT_EQ(Timers(), 1u);
  EXPECT_EQ(Count("Start Timer"), 1);
  // A parked slot already reads Loading, so asking for a banner doesn't cut its wait short.
  p->ShowBannerAd();
  EXPECT_EQ(Count("BannerAdView id: " + kHighBanner + " failed to load. Code: No fill."), 1);

  Until(31.9);  // 29.9 s after the failure
  EXPECT_EQ(Count("Timer End Recreate"), 0);
  Until(32.1);
  EXPECT_EQ(Count("Timer End Recreate"), 1);
  EXPECT_EQ(Timers(), 0u);
  Until(33.2);
  EXPECT_EQ(Count("BannerAdView id: " + kHighBanner + " failed to load. Code: No fill."), 2)
      << "loaded again";
  EXPECT_EQ(Timers(), 1u) << "and parked again";
}

TEST_F(AdMob, RewardedFailuresAreLoggedBeforeTheirReload) {
  Start(Fill(0));
  // The test loads the rewarded slots itself, after initialisation. Both fail 1 s later, and the
  // log names them by index, not by unit id.
  p->LoadRewardedAds({"r0", "r1"});
  Until(Now() + 1.1);
  EXPECT_EQ(Count("Start Coroutine Recreate 0 Reward"), 1);
  EXPECT_EQ(Count("Start Coroutine Recreate 1 Reward"), 1);
  // Like a failed banner, it goes back to Loading while it waits.
  EXPECT_EQ((*p->rewardedAdViews)[1]->Status(), RewardStatus::Loading);
  bool rewarded = false;
  p->ShowRewardedAd([&] { rewarded = true; });
  EXPECT_FALSE(rewarded);
  EXPECT_FALSE(p->RewardedAdReady());
}

TEST_F(AdMob, EmptyIdentifierArraysRaiseTheFixedMessages) {
  p = std::make_unique<AdMobAdsProvider>(Fill(1));
  const std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[&] { p->LoadBannerAds({}); }, "Banner ids array is empty."},
      {[&] { p->LoadInterstitialAds({}); }, "Interstitial ids array is empty."},
      {[&] { p->LoadRewardedAds({}); }, "Rewarded ads ids array is empty."},
  };
  for (const auto& [call, message] : cases) {
    try {
      call();
      // Records a missing throw without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "expected: " << message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // The calls throw before a list is stored, so all three lists stay absent.
  EXPECT_FALSE(p->bannerAdViews || p->interstitialAdViews || p->rewardedAdViews);
  EXPECT_FALSE(p->Initialized());
}

TEST_F(AdMob, RequestsWithoutTheirListsDoNothing) {
  p = std::make_unique<AdMobAdsProvider>(Fill(1));
  p->Disable();  // before the lists exist
  p->ShowBannerAd();
  p->HideBannerAd();
  p->ShowInterstitialAd();
  bool rewarded = false;
  p->ShowRewardedAd([&] { rewarded = true; });
  EXPECT_EQ(p->GetBannerAdSize(), (std::pair<float, float>{0, 0}));
  EXPECT_FALSE(p->BannerAdReady() || p->InterstitialAdReady() || p->RewardedAdReady() || rewarded);

  // The early Disable leaves nothing behind that stops a later Initialize.
  p->Initialize();
  Until(2.2);
  ASSERT_EQ(p->currentBannerPriority, 2);
  const int destroyed = p->sdk().destroyCount();
  // Disable takes only the banners: their views are destroyed and their list dropped, while the
  // interstitials, the initialised state and the chosen priority stay. The banner calls below
  // therefore can't go by the priority, which still says 2 with no list behind it.
  p->Disable();
  EXPECT_EQ(p->sdk().destroyCount(), destroyed + 3) << "every banner view destroyed";
  EXPECT_FALSE(p->bannerAdViews);
  EXPECT_TRUE(p->Initialized());
  EXPECT_EQ(p->currentBannerPriority, 2);
  p->ShowBannerAd();
  p->HideBannerAd();
  EXPECT_EQ(p->GetBannerAdSize(), (std::pair<float, float>{0, 0}));
  EXPECT_TRUE(p->interstitialAdViews);
}

TEST_F(AdMob, TheSdkGetsTheTestDeviceAndTheFactoryBuildsThisProvider) {
  Start(Fill(1));
  EXPECT_EQ(p->sdk().requestConfiguration().testDeviceIds,
            std::vector<std::string>{std::string(S::TEST_DEVICE_ID)});
  // Pins the form of the id: 32 characters, each a digit or a capital A to F.
  EXPECT_EQ(S::TEST_DEVICE_ID.size(), 32u);
  EXPECT_EQ(S::TEST_DEVICE_ID.find_first_not_of("0123456789ABCDEF"), std::string_view::npos);

  AdsPlugin::AdsProviderFactory factory(AdsPlugin::AdsProviderName::AdMob);
  auto made = factory.CreateAdsProvider();
  // The factory returns the interface, so the cast shows which provider was built.
  auto* admob = dynamic_cast<AdMobAdsProvider*>(made.get());
  ASSERT_NE(admob, nullptr);
  EXPECT_EQ(admob->sdk().settings().fill, 0.0) << "headless: no ad unless asked";
  EXPECT_FALSE(admob->Initialized());
}

// The SDK raises its reports on its worker; the slots must see them on the main
// thread. Real time here (not the frame clock), so the worker's timing varies.
TEST_F(AdMob, AdsThreadEventsReachTheSlotsOnTheMainThread) {
  h.engine->tasks().SetDeterministic(false);
  auto s = Fill(1);
  s.latency = 0.005;
  s.showDuration = 0.005;
  p = std::make_unique<AdMobAdsProvider>(s);
  const auto main = std::this_thread::get_id();
  int offMain = 0;
  int reports = 0;
  // Showing on Loaded and recreating on Closed keeps the slot going round by itself, six reports a
  // round: None, Loading, Loaded, Opening, RecordImpression, Closed. Three rounds make 18, and the
  // Recreate inside the third close adds None and Loading, which reaches 20.
  InterstitialAdView i(p->sdk(), "unit-i", 0, [&](InterstitialAdView& slot) {
    ++reports;
    if (std::this_thread::get_id() != main) ++offMain;
    if (slot.Status() == InterStatus::Loaded) slot.Show();
    if (slot.Status() == InterStatus::Closed) slot.Recreate();
  });
  // The sleep gives the worker real time to raise its reports; the cap of 2000 frames ends the
  // loop if they don't come.
  for (int frame = 0; frame < 2000 && reports < 20; ++frame) {
    h.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(reports, 20);
  EXPECT_EQ(offMain, 0);
}

}  // namespace
