// The provider and its slots over an SDK that raises everything on its own
// worker thread, as it happens, even for ads destroyed meanwhile (the SDK
// stand-in's worker-callback mode): the game's side of the boundary carries
// each report to the main thread and drops it when its slot or its ad is gone.
// These run under the thread sanitizer in CI.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/ads/admob/AdMobAdsProvider.h"
#include "game/ads/admob/TestAdScreen.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AdsPlugin::AdMobAds;
using namespace std::chrono_literals;

struct AdMobForeignThread : ::testing::Test {
  testing_support::TempDir traceDir;
  testing_support::HeadlessEngine h{Config(traceDir.path() / "trace.jsonl")};
  std::unique_ptr<AdMobAdsProvider> p;

  static engine::EngineConfig Config(const std::filesystem::path& trace) {
    engine::EngineConfig config;
    config.traceFile = trace.string();
    config.quietLog = true;
    return config;
  }
  void SetUp() override {
    h.world().CreateScene("Ads");
    h.engine->tasks().SetDeterministic(false);
  }
  static sdk::ads::Settings WorkerCallbacks(double latency) {
    sdk::ads::Settings s = AdMobAdsProvider::DefaultSdkSettings();
    s.fill = 1;
    s.latency = latency;
    s.showDuration = latency;
    s.workerCallbacks = true;
    return s;
  }
  // The kinds ("banner", "interstitial") of the ad trace's lines of one event so far.
  std::vector<std::string> AdEvents(const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& line : testing_support::ReadLines(traceDir.path() / "trace.jsonl")) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("ev", "") == "ad" && j.value("what", "") == what)
        out.push_back(j.value("kind", ""));
    }
    return out;
  }
  template <class Pred>
  bool FramesUntil(Pred pred) {
    for (int i = 0; i < 3000; ++i) {
      if (pred()) return true;
      h.Frames(1);
      std::this_thread::sleep_for(1ms);
    }
    return pred();
  }
};

// Nothing the SDK raises is handled on its worker: the reports wait for the
// main thread's next frame, and then the waterfall and a full-screen show go
// as they always do.
TEST_F(AdMobForeignThread, ReportsAreHandledOnTheMainThreadOnly) {
  p = std::make_unique<AdMobAdsProvider>(WorkerCallbacks(0.002));
  ASSERT_TRUE(p->sdk().hasWorker());
  p->Initialize();
  std::this_thread::sleep_for(100ms);  // the completion is long raised by now
  EXPECT_FALSE(p->Initialized()) << "the completion ran off the main thread";
  EXPECT_FALSE(p->bannerAdViews.has_value());
  ASSERT_TRUE(FramesUntil([&] { return p->Initialized(); }));
  std::this_thread::sleep_for(100ms);  // every slot's load is raised by now
  EXPECT_TRUE(AdEvents("loaded").empty()) << "loads were handled off the main thread";
  ASSERT_TRUE(
      FramesUntil([&] { return p->currentBannerPriority == 2 && p->InterstitialAdReady(); }));
  p->ShowInterstitialAd();
  ASSERT_TRUE(FramesUntil([&] { return !AdEvents("closed").empty(); }));
  EXPECT_TRUE(FramesUntil([&] { return p->InterstitialAdReady(); })) << "reloaded after its close";
}

// Reports raised after their slots were destroyed (the banners of Disable, the
// whole provider) reach nothing: no handler runs on a slot that is gone.
TEST_F(AdMobForeignThread, ReportsForSlotsThatAreGoneDoNothing) {
  p = std::make_unique<AdMobAdsProvider>(WorkerCallbacks(0.05));
  p->Initialize();
  ASSERT_TRUE(FramesUntil([&] { return p->Initialized(); }));
  p->Disable();  // the banners' loads are still on their way
  std::this_thread::sleep_for(150ms);
  h.Frames(3);
  for (const std::string& kind : AdEvents("loaded"))
    EXPECT_NE(kind, "banner") << "a destroyed banner handled its load";
  EXPECT_EQ(p->currentBannerPriority, AdMobAdsProvider::NONE_BANNER_PRIORITY);

  // The interstitials' reloads in flight when the provider goes.
  p->ShowInterstitialAd();
  p.reset();
  std::this_thread::sleep_for(150ms);
  h.Frames(3);
  EXPECT_EQ(h.world().FindObjectsOfType<TestAdControl>().size(), 0u) << "no ad left on the screen";
}

}  // namespace
