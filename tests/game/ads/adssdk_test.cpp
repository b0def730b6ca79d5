#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "sdk/ads/MobileAds.h"

namespace {

using namespace sdk::ads;

// Deterministic mode with a hand-driven clock: every report is kept with its
// due time until the test runs it.
struct Reserved {
  // Guards the list and its slots: the SDK's worker delivers into them while the test thread
  // reads.
  std::mutex mutex;
  struct Slot {
    double due;
    std::function<void()> report;
    // Kept apart from the report, which is empty both before delivery and after it has run.
    bool delivered = false;
  };
  // In the order of the requests and never shortened, so slots that already ran still appear in
  // DueTimes. Each is shared with the function that delivers into it.
  std::vector<std::shared_ptr<Slot>> slots;
  // RunUntil doesn't move this clock; a test that needs later due times sets it by hand.
  double now = 10.0;

  Settings Wire(Settings s) {
    s.deterministic = true;
    s.clock = [this] { return now; };
    // Called when the SDK takes a request, which fixes the report's place and due time before the
    // report is handed over. The returned function only stores the report. Both hold a pointer to
    // this object, so the tests declare it before the SDK that uses it.
    s.reserve = [this](double due) -> Deliver {
      auto slot = std::make_shared<Slot>();
      slot->due = due;
      {
        std::lock_guard lock(mutex);
        slots.push_back(slot);
      }
      return [this, slot](std::function<void()> report) {
        std::lock_guard lock(mutex);
        slot->report = std::move(report);
        slot->delivered = true;
      };
    };
    return s;
  }
  // Runs, in reservation order, every report due by t (waiting for the worker).
  void RunUntil(double t) {
    // The size is read again on each pass because a report may reserve further slots, and those
    // run in the same call if they are due. The order is that of reservation, not of time: with
    // due times 25 and 23 in that order, RunUntil(30) runs the 25 first.
    for (std::size_t i = 0;; ++i) {
      std::shared_ptr<Slot> slot;
      {
        std::lock_guard lock(mutex);
        if (i >= slots.size()) return;
        slot = slots[i];
      }
      if (slot->due > t) continue;
      // The lock is released between looks so that the worker can deliver. A report that never
      // arrived would keep this loop going for good.
      for (;;) {
        {
          std::lock_guard lock(mutex);
          if (slot->delivered) break;
        }
        std::this_thread::yield();
      }
      std::function<void()> r;
      {
        std::lock_guard lock(mutex);
        // Taken out and cleared so that a later RunUntil doesn't run it twice. It runs after the
        // lock is released, since a report that reserves a slot would otherwise block on the mutex
        // its own thread holds.
        r = std::move(slot->report);
        slot->report = nullptr;
      }
      if (r) r();
    }
  }
  std::vector<double> DueTimes() {
    std::lock_guard lock(mutex);
    std::vector<double> out;
    for (auto& s : slots) out.push_back(s->due);
    return out;
  }
};

TEST(AdsSdkThread, ReportsArriveOnTheWorkerThreadWithoutAHook) {
  Settings s;
  s.latency = 0.01;
  s.fill = 1.0;
  MobileAds ads(s);
  // The promise carries the id of the thread that ran the report, and get waits for it with no
  // frame or hook to push it along.
  std::promise<std::thread::id> init;
  ads.Initialize([&](const InitializationStatus&) { init.set_value(std::this_thread::get_id()); });
  EXPECT_NE(init.get_future().get(), std::this_thread::get_id());

  BannerView banner(
      ads, "unit",
      AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::kFullWidth),
      AdPosition::Bottom);
  std::promise<std::thread::id> loaded;
  banner.OnAdLoaded([&] { loaded.set_value(std::this_thread::get_id()); });
  banner.LoadAd(AdRequest{});
  EXPECT_NE(loaded.get_future().get(), std::this_thread::get_id());
}

TEST(AdsSdk, FillIsDrawnPerUnitWithTheFailureText) {
  Reserved r;
  Settings s;
  s.fill = 1.0;
  // A unit's own fill beats the general one: at 0 this unit fails although fill is 1.
  s.unitFill = {{"never", 0.0}};
  s.failure = "Nothing to serve.";
  MobileAds ads(r.Wire(s));
  InterstitialAd good(ads, "always");
  InterstitialAd bad(ads, "never");
  std::vector<std::string> seen;
  good.OnAdLoaded([&] { seen.push_back("always loaded"); });
  bad.OnAdLoaded([&] { seen.push_back("never loaded"); });
  bad.OnAdFailedToLoad([&](const std::optional<AdError>& e) {
    seen.push_back("never failed: " + (e ? e->message : ""));
  });
  good.LoadAd(AdRequest{});
  bad.LoadAd(AdRequest{});
  r.RunUntil(10.5);
  EXPECT_TRUE(seen.empty()) << "nothing before the latency";
  r.RunUntil(11.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"always loaded", "never failed: Nothing to serve."}));
}

TEST(AdsSdk, DueTimesFollowTheClockAndPerUnitLatency) {
  Reserved r;
  Settings s;
  s.latency = 2.0;
  s.unitLatency = {{"slow", 5.0}};
  s.showDuration = 3.0;
  MobileAds ads(r.Wire(s));
  ads.Initialize(nullptr);
  RewardedAd fast(ads, "fast");
  RewardedAd slow(ads, "slow");
  fast.LoadAd(AdRequest{});
  slow.LoadAd(AdRequest{});
  // Counted from 10, the initialisation and the fast load take the general 2 s and the slow load
  // its own 5 s. A null completion still reserves its slot.
  EXPECT_EQ(r.DueTimes(), (std::vector<double>{12.0, 12.0, 15.0}));
  r.RunUntil(12.0);
  // Only the clock moves, so the slow load's report at 15 stays unrun. The show then adds 20, 20 +
  // 5 and 20 + 3.
  r.now = 20.0;
  fast.Show();
  // a loaded ad opens with the next report (due at once); the reward after the
  // countdown from the opening; without a screen, closed after showDuration up
  EXPECT_EQ(r.DueTimes(), (std::vector<double>{12.0, 12.0, 15.0, 20.0, 25.0, 23.0}));
}

TEST(AdsSdk, TheSameSeedDrawsTheSameFills) {
  auto outcomes = [](std::uint64_t seed) {
    Reserved r;
    Settings s;
    s.fill = 0.5;
    s.seed = seed;
    MobileAds ads(r.Wire(s));
    std::string out;
    // Keeps every ad until its report has run; a dropped ad would raise nothing and leave a gap in
    // the string.
    std::vector<std::unique_ptr<InterstitialAd>> list;
    for (int i = 0; i < 32; ++i) {
      list.push_back(std::make_unique<InterstitialAd>(ads, "u" + std::to_string(i)));
      list.back()->OnAdLoaded([&out] { out += 'L'; });
      list.back()->OnAdFailedToLoad([&out](const std::optional<AdError>&) { out += 'F'; });
      list.back()->LoadAd(AdRequest{});
    }
    r.RunUntil(100);
    return out;
  };
  // One letter per load, in load order. The last two checks make sure both letters occur, so the
  // equal strings can't come from a fill that always or never succeeds.
  const std::string a = outcomes(7);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a, outcomes(7));
  EXPECT_NE(a, outcomes(8));
  EXPECT_NE(a.find('L'), std::string::npos);
  EXPECT_NE(a.find('F'), std::string::npos);
}

TEST(AdsSdk, FullScreenAdsReportTheirShowInOrder) {
  Reserved r;
  MobileAds ads(r.Wire(Settings{}));
  RewardedAd ad(ads, "r");
  std::vector<std::string> seen;
  ad.OnAdLoaded([&] { seen.push_back("loaded"); });
  ad.OnAdOpening([&] { seen.push_back("opening"); });
  ad.OnAdDidRecordImpression([&] { seen.push_back("impression"); });
  ad.OnUserEarnedReward([&](const Reward&) { seen.push_back("reward"); });
  ad.OnAdClosed([&] { seen.push_back("closed"); });
  ad.OnAdFailedToShow([&](const AdError&) { seen.push_back("failed to show"); });
  // Refused, but the refusal is a report like the others: it comes with the next run, ahead of the
  // load requested after it.
  ad.Show();  // not loaded yet
  ad.LoadAd(AdRequest{});
  r.RunUntil(100);
  ad.Show();
  ad.Show();  // while up: ignored
  r.RunUntil(1000);
  EXPECT_EQ(seen, (std::vector<std::string>{"failed to show", "loaded", "opening", "impression",
                                            "reward", "closed"}));
  // Every call counts, whether refused, accepted or ignored.
  EXPECT_EQ(ads.showCount(), 3);
}

// A show that comes while the ad's load is still under way waits for that load:
// it opens if the load fills and fails to show if it does not.
TEST(AdsSdk, AShowWhileLoadingOpensWhenTheLoadFills) {
  struct Case {
    double fill;
    std::vector<std::string> events;
  } cases[] = {
      {1.0, {"loaded", "opening", "impression"}},
      {0.0, {"failed to load", "failed to show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fill " + std::to_string(c.fill));
    Reserved r;
    Settings s;
    s.fill = c.fill;
    MobileAds ads(r.Wire(s));
    InterstitialAd ad(ads, "u");
    std::vector<std::string> seen;
    ad.OnAdLoaded([&] { seen.push_back("loaded"); });
    ad.OnAdFailedToLoad([&](const std::optional<AdError>&) { seen.push_back("failed to load"); });
    ad.OnAdOpening([&] { seen.push_back("opening"); });
    ad.OnAdDidRecordImpression([&] { seen.push_back("impression"); });
    ad.OnAdFailedToShow([&](const AdError&) { seen.push_back("failed to show"); });
    ad.LoadAd(AdRequest{});
    ad.Show();
    ad.Show();  // waiting already: ignored
    r.RunUntil(10.5);
    EXPECT_TRUE(seen.empty()) << "nothing before the load reports";
    // The load is due at 11, and the waiting show is settled in this same run.
    r.RunUntil(11);
    EXPECT_EQ(seen, c.events) << "opened (or refused) as the load reports";
    r.RunUntil(100);
    EXPECT_EQ(seen, c.events) << "and nothing more: no close without a screen before showDuration";
  }
}

TEST(AdsSdk, DestroyedOrDroppedAdsRaiseNothing) {
  Reserved r;
  MobileAds ads(r.Wire(Settings{}));
  int raised = 0;
  auto destroyed = std::make_unique<InterstitialAd>(ads, "a");
  auto dropped = std::make_unique<InterstitialAd>(ads, "b");
  destroyed->OnAdLoaded([&] { ++raised; });
  dropped->OnAdLoaded([&] { ++raised; });
  destroyed->LoadAd(AdRequest{});
  dropped->LoadAd(AdRequest{});
  destroyed->Destroy();
  dropped.reset();
  // The slots of both loads are still in the list and get run, so each report has to find out for
  // itself that its ad is gone.
  r.RunUntil(100);
  EXPECT_EQ(raised, 0);
  // Only the call to Destroy is counted; dropping the object isn't.
  EXPECT_EQ(ads.destroyCount(), 1);
}

// The worker-callback mode stands in for an SDK that looks after nothing: its
// reports run on its worker as they fall due, past the host's delivery, and
// reach the handlers of ads destroyed or dropped meanwhile.
TEST(AdsSdkThread, WorkerCallbacksRunOnTheWorkerEvenForAdsThatAreGone) {
  Reserved r;
  Settings s = r.Wire(Settings{});
  s.latency = 0.01;
  s.workerCallbacks = true;
  MobileAds ads(s);
  ASSERT_TRUE(ads.hasWorker());
  std::mutex mutex;
  std::vector<std::thread::id> raisedOn;
  std::promise<void> both;
  auto note = [&] {
    std::lock_guard lock(mutex);
    raisedOn.push_back(std::this_thread::get_id());
    // Set at exactly the second report, because a promise can be fulfilled only once.
    if (raisedOn.size() == 2) both.set_value();
  };
  auto destroyed = std::make_unique<InterstitialAd>(ads, "a");
  auto dropped = std::make_unique<InterstitialAd>(ads, "b");
  destroyed->OnAdLoaded(note);
  dropped->OnAdLoaded(note);
  destroyed->LoadAd(AdRequest{});
  dropped->LoadAd(AdRequest{});
  destroyed->Destroy();
  dropped.reset();
  // The time limit makes a lost report fail the test instead of hanging it.
  ASSERT_EQ(both.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::lock_guard lock(mutex);
  for (auto id : raisedOn) EXPECT_NE(id, std::this_thread::get_id());
  std::lock_guard reserved(r.mutex);
  EXPECT_TRUE(r.slots.empty()) << "the host's delivery is not used";
}

TEST(AdsSdkThread, ShutdownHandsOverEveryReportStillOwed) {
  Reserved r;
  Settings s;
  s.latency = 1000;  // never due while the SDK lives
  {
    MobileAds ads(r.Wire(s));
    ads.Initialize(nullptr);
    InterstitialAd ad(ads, "a");
    ad.LoadAd(AdRequest{});
  }
  std::lock_guard lock(r.mutex);
  ASSERT_EQ(r.slots.size(), 2u);
  // A host that waits for its reserved slots, as RunUntil does, would never finish if the SDK went
  // away with one undelivered.
  for (auto& slot : r.slots) EXPECT_TRUE(slot->delivered);
}

TEST(AdsSdk, BannersTakeTheFullWidthAndAnAdaptiveHeight) {
  Settings s;
  s.screenWidth = 540;
  s.screenHeight = 960;
  MobileAds ads(s);
  ads.SetRequestConfiguration(RequestConfiguration{{"DEVICE"}});
  EXPECT_EQ(ads.requestConfiguration().testDeviceIds, std::vector<std::string>{"DEVICE"});
  BannerView banner(
      ads, "b",
      AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::kFullWidth),
      AdPosition::Bottom);
  // The full-width request is resolved against the screen, here 540; the height is only held
  // between 50 and 90.
  EXPECT_EQ(banner.GetWidthInPixels(), 540.0f);
  EXPECT_GE(banner.GetHeightInPixels(), 50.0f);
  EXPECT_LE(banner.GetHeightInPixels(), 90.0f);
  EXPECT_FALSE(banner.visible());
  banner.Show();
  EXPECT_TRUE(banner.visible());
  banner.Hide();
  EXPECT_FALSE(banner.visible());
}

}  // namespace

namespace {

// Records what the SDK puts on the screen.
struct RecordingScreen final : AdScreen {
  std::vector<std::string> calls;
  // Copies of what was presented, kept so that a test can call an ad's close as the user would,
  // even after the ad is gone.
  std::vector<ShownAd> shown;
  void ShowBanner(std::uint64_t, const std::string& unit, float w, float h) override {
    calls.push_back("banner " + unit + " " + std::to_string(static_cast<int>(w)) + "x" +
                    std::to_string(static_cast<int>(h)));
  }
  void HideBanner(std::uint64_t) override { calls.push_back("hide banner"); }
  void Present(const ShownAd& ad) override {
    calls.push_back("present " + ad.kind + " " + ad.unitId);
    shown.push_back(ad);
  }
  void Dismiss(std::uint64_t id) override {
    // Dismissing anything but the last presented ad is marked with a question mark, so a
    // comparison with the plain word checks the id too.
    calls.push_back(std::string("dismiss") + (!shown.empty() && shown.back().id == id ? "" : "?"));
  }
};

TEST(AdsSdkScreen, BannersAppearWhileVisibleAndGoWithTheirView) {
  Reserved r;
  Settings s;
  s.screenWidth = 540;
  s.screenHeight = 960;
  auto screen = std::make_shared<RecordingScreen>();
  s.screen = screen;
  MobileAds ads(r.Wire(s));
  const AdSize adaptive =
      AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::kFullWidth);
  auto banner = std::make_unique<BannerView>(ads, "b", adaptive, AdPosition::Bottom);
  // No report is run in this test: banner calls reach the screen straight away.
  banner->Show();
  banner->Show();  // already up: no second strip
  banner->Hide();
  banner->Hide();
  banner->Show();
  banner->Destroy();
  banner->Show();  // a destroyed view stays off the screen
  auto dropped = std::make_unique<BannerView>(ads, "d", adaptive, AdPosition::Bottom);
  dropped->Show();
  // Dropping a visible view takes it off the screen just as Destroy does.
  dropped.reset();
  EXPECT_EQ(screen->calls,
            (std::vector<std::string>{"banner b 540x64", "hide banner", "banner b 540x64",
                                      "hide banner", "banner d 540x64", "hide banner"}));
}

// With a screen a full-screen ad stays up until the user closes it; a
// rewarded one earns its reward only if it is still up after the countdown.
TEST(AdsSdkScreen, FullScreenAdsStayUntilClosedAndRewardAfterTheCountdown) {
  // Shown at 11, a rewarded ad is due its reward at 16. A close at 15.9 comes first, and the
  // reward report then raises nothing; at 16.0 the reward runs before the close. The interstitial,
  // still up at 41, shows that an ad doesn't close by itself when there is a screen.
  struct Case {
    bool rewarded;
    double closeAt;  // seconds after the show
    std::vector<std::string> events;
  } cases[] = {
      {false, 30, {"opening", "impression", "closed"}},
      {true, 4.9, {"opening", "impression", "closed"}},  // opened at once: countdown ends at 5
      {true, 5.0, {"opening", "impression", "reward", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rewarded ? "rewarded" : "interstitial") + " closed at " +
                 std::to_string(c.closeAt));
    Reserved r;
    auto screen = std::make_shared<RecordingScreen>();
    Settings s;
    s.screen = screen;
    MobileAds ads(r.Wire(s));
    std::unique_ptr<AdBase> ad;
    std::function<void()> show;
    std::vector<std::string> seen;
    if (c.rewarded) {
      auto rewarded = std::make_unique<RewardedAd>(ads, "u");
      rewarded->OnUserEarnedReward([&](const Reward&) { seen.push_back("reward"); });
      rewarded->LoadAd(AdRequest{});
      // The raw pointer stays valid after the move below, which hands over ownership and leaves
      // the ad where it is. It keeps the concrete type for Show, while the common base pointer
      // owns either kind.
      show = [p = rewarded.get()] { p->Show(); };
      ad = std::move(rewarded);
    } else {
      auto inter = std::make_unique<InterstitialAd>(ads, "u");
      inter->LoadAd(AdRequest{});
      show = [p = inter.get()] { p->Show(); };
      ad = std::move(inter);
    }
    // Subscribing after LoadAd loses nothing, as no report runs before RunUntil.
    ad->OnAdOpening([&] { seen.push_back("opening"); });
    ad->OnAdDidRecordImpression([&] { seen.push_back("impression"); });
    ad->OnAdClosed([&] { seen.push_back("closed"); });
    r.RunUntil(11);
    r.now = 11;
    show();  // at 11: opens with the next report, due at once
    EXPECT_TRUE(screen->shown.empty()) << "on the screen when its report runs, not inside Show";
    // Slot 0 belongs to the load and slot 1 to the opening.
    EXPECT_EQ(r.DueTimes().at(1), 11.0);
    r.RunUntil(11);
    ASSERT_EQ(screen->shown.size(), 1u);
    const ShownAd up = screen->shown[0];
    EXPECT_EQ(up.kind, c.rewarded ? "rewarded" : "interstitial");
    // 11 + 5 for the rewarded ad; -1 marks an ad without a reward.
    EXPECT_EQ(up.rewardAt, c.rewarded ? 16.0 : -1.0);
    r.RunUntil(11 + c.closeAt);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "closed"), 0) << "nobody closed it yet";
    r.now = 11 + c.closeAt;
    up.close();
    up.close();  // a second close changes nothing
    EXPECT_EQ(screen->calls.back(), "dismiss") << "off the screen at once";
    r.RunUntil(1000);
    EXPECT_EQ(seen, c.events);
    EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "dismiss"), 1);
  }
}

TEST(AdsSdkScreen, ADestroyedAdLeavesTheScreenAndACloseAfterTheSdkDoesNothing) {
  auto screen = std::make_shared<RecordingScreen>();
  std::function<void()> lateClose;
  {
    Reserved r;
    Settings s;
    s.screen = screen;
    MobileAds ads(r.Wire(s));
    InterstitialAd ad(ads, "u");
    int closed = 0;
    ad.OnAdClosed([&] { ++closed; });
    ad.LoadAd(AdRequest{});
    r.RunUntil(11);
    ad.Show();
    r.RunUntil(12);
    ASSERT_EQ(screen->shown.size(), 1u);
    ad.Destroy();
    EXPECT_EQ(screen->calls.back(), "dismiss");
    // The user's close arrives after Destroy: it must raise no event and dismiss nothing a second
    // time.
    screen->shown[0].close();
    r.RunUntil(1000);
    EXPECT_EQ(closed, 0);
    // Copied out of the block so that it outlives the ad, the SDK and the clock, and can be called
    // when all three are gone.
    lateClose = screen->shown[0].close;
  }
  lateClose();  // the SDK is gone: nothing happens
  EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "dismiss"), 1);
}

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  // Linux gives the count in a line such as "Threads: 3". The number follows the 8 characters of
  // the label, and stoi skips the blank between them. Without such a line the result is -1, which
  // the caller's first check turns into a failure.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

TEST(AdsSdkThread, InlineReportsStartNoThreadAndKeepTheirDueTimes) {
  // Taken before the SDK exists, so threads the process already has don't matter.
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  {
    Reserved r;
    Settings s;
    s.latency = 2.0;
    s.inlineReports = true;
    MobileAds ads(r.Wire(s));
    EXPECT_FALSE(ads.hasWorker());
    EXPECT_EQ(ThreadCount(), before) << "no thread of the SDK's own";
    std::vector<std::string> seen;
    const auto self = std::this_thread::get_id();
    ads.Initialize([&](const InitializationStatus&) {
      seen.push_back(std::this_thread::get_id() == self ? "init here" : "init elsewhere");
    });
    InterstitialAd ad(ads, "u");
    ad.OnAdLoaded([&] { seen.push_back("loaded"); });
    ad.LoadAd(AdRequest{});
    {
      // The enclosing block gives the lock back before DueTimes, which takes the same mutex.
      std::lock_guard lock(r.mutex);
      for (auto& slot : r.slots) EXPECT_TRUE(slot->delivered) << "handed over at the request";
    }
    // Delivery is immediate, but the due times still carry the 2 s latency: 10 + 2 for both
    // requests.
    EXPECT_EQ(r.DueTimes(), (std::vector<double>{12.0, 12.0}));
    r.RunUntil(11.9);
    EXPECT_TRUE(seen.empty()) << "nothing before its due time";
    r.RunUntil(12);
    EXPECT_EQ(seen, (std::vector<std::string>{"init here", "loaded"}));
    EXPECT_EQ(ThreadCount(), before);
  }
  // Inline without the deterministic hooks has nowhere to hand reports: the
  // SDK keeps its worker.
  Settings plain;
  plain.inlineReports = true;
  MobileAds ads(plain);
  EXPECT_TRUE(ads.hasWorker());
}

}  // namespace
