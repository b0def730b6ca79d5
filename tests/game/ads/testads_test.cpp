/*
 * Checks the test ads that the provider draws on the engine's own screen: the banner strip, the
 * covering interstitial and rewarded ads, and their close control. The fixture puts a button over
 * the whole view with a PressProbe behind it, so any press that an ad lets through is counted.
 * SetUp builds only that game side; a test calls Start() to create the provider and run until its
 * ads are loaded, then steps frames, presses, and looks at objects by path. The order of SDK
 * events is read from the "ad" lines of the trace.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Backends.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "game/ads/admob/AdMobAdsProvider.h"
#include "game/ads/admob/AdMobAdsProviderSettings.h"
#include "game/ads/admob/TestAdScreen.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AdsPlugin::AdMobAds;
using S = AdMobAdsProviderSettings;

// Stands for the game under the ads: counts the presses its per-frame step
// sees and the presses of a button that covers the whole view.
class PressProbe final : public engine::Behaviour {
  ENGINE_COMPONENT(PressProbe)
 public:
  // The two counters watch different routes, direct input and the UI button. A press that reaches
  // the game raises both, and one taken by an ad must raise neither.
  int seen = 0;
  int buttonHits = 0;
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("Hit", [this] { ++buttonHits; });
  }

 protected:
  void OnUpdate() override {
    if (engine::Engine::Get().input().GetPointerDown()) ++seen;
  }
};

// A headless engine with the UI, a game canvas with a full-view button under
// the ads, and the game's provider (test ads on the engine's screen) at fill 1.
struct TestAds : ::testing::Test {
  testing_support::TempDir traceDir;
  testing_support::HeadlessEngine h{Config(traceDir.path() / "trace.jsonl")};
  // Declared after the engine so that the provider is destroyed first, while the engine still
  // exists.
  std::unique_ptr<AdMobAdsProvider> p;
  PressProbe* probe = nullptr;

  static engine::EngineConfig Config(const std::filesystem::path& trace) {
    engine::EngineConfig config;
    config.traceFile = trace.string();
    return config;
  }
  void SetUp() override {
    engine::AddEngineSystems(*h.engine);
    h.world().CreateScene("Game");
    engine::GameObject* game = h.world().CreateObject("Game");
    probe = game->AddComponent<PressProbe>();
    game->AddComponent<engine::Canvas>();
    engine::GameObject* all = h.world().CreateObject("GameButton", game);
    auto* rt = all->AddComponent<engine::RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the button over its whole parent.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* button = all->AddComponent<engine::Button>();
    button->target = game;
    // Names the operation that PressProbe lists as "Hit"; the button finds it by this text on its
    // target.
    button->operation = "PressProbe.Hit";
  }
  // Kept out of SetUp so that each test decides when the ads begin. Fill 1 makes every load
  // succeed, which the fixed times below rely on.
  void Start() {
    sdk::ads::Settings s = AdMobAdsProvider::GameSdkSettings();
    s.fill = 1;
    p = std::make_unique<AdMobAdsProvider>(std::move(s));
    p->Initialize();
    Until(2.1);  // initialised at 1, every ad loaded at 2
    ASSERT_TRUE(p->Initialized());
  }
  // When a request made now is stamped: the next frame's time.
  double Now() { return h.engine->RealTime(); }
  // Runs frames until one at time t or later has run.
  void Until(double t) {
    while (h.engine->time().realtimeSinceStartup < t - 1e-9) h.Frames(1);
  }
  // A press at pixel (x, y) in the next frame, which is run.
  void PressAt(float x, float y) {
    // The press is only queued here and takes effect in the frame run next. Pixels count from the
    // bottom, so a small y lies on the banner.
    h.engine->QueuePress({x, y});
    h.Frames(1);
  }
  // "click NAME" of an input script, in the next frame.
  void Click(const std::string& name) {
    engine::InputScript script;
    std::string error;
    // The script is written for the next frame: at frame 130, Click("CloseAd") gives "131 click
    // CloseAd".
    ASSERT_TRUE(engine::InputScript::Parse(
        std::to_string(h.engine->time().frameCount + 1) + " click " + name + "\n", "ads.txt",
        script, error))
        << error;
    h.engine->SetInputScript(std::move(script));
    h.Frames(1);
    // A click whose name matches nothing makes the engine quit, so this catches a missing control.
    ASSERT_FALSE(h.engine->quitting()) << "click " << name << " found nothing";
  }
  engine::GameObject* Find(const std::string& path) {
    for (const auto& scene : h.world().scenes())
      if (engine::GameObject* obj = scene->FindPath(path)) return obj;
    return nullptr;
  }
  bool Shown(const std::string& path) {
    engine::GameObject* obj = Find(path);
    return obj && obj->activeInHierarchy();
  }
  engine::Rect RectOf(const std::string& path) {
    engine::GameObject* obj = Find(path);
    return obj ? obj->GetComponent<engine::RectTransform>()->screenRect() : engine::Rect{};
  }
  std::string TextOf(const std::string& path) {
    engine::GameObject* obj = Find(path);
    auto* text = obj ? obj->GetComponent<engine::UIText>() : nullptr;
    return text ? text->text : "";
  }
  InterstitialAdView& Inter(int i) { return *(*p->interstitialAdViews)[i]; }

  // Presses all over the view; how many reached the game.
  int PressesReachingTheGame() {
    // Counts from the present totals, so earlier presses do not matter. Each of the five presses
    // runs a frame, and one press can add 2 because both counters see it. With a banner up some
    // points may be the banner's, so callers ask for 0 or for more than 0.
    const int before = probe->seen + probe->buttonHits;
    for (const engine::Vec2 at :
         {engine::Vec2{135, 480}, engine::Vec2{405, 480}, engine::Vec2{270, 20},
          engine::Vec2{20, 940}, engine::Vec2{400, 940}})
      PressAt(at.x, at.y);
    return probe->seen + probe->buttonHits - before;
  }

  // Reads the trace from its start on each call, so the result covers the run so far.
  std::vector<nlohmann::json> AdTrace() {
    std::vector<nlohmann::json> out;
    for (const std::string& line : testing_support::ReadLines(traceDir.path() / "trace.jsonl")) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("ev", "") == "ad") out.push_back(std::move(j));
    }
    return out;
  }
  // "what status" of the ad lines of one unit, in order.
  std::vector<std::string> Flow(std::string_view unit) {
    std::vector<std::string> out;
    for (const auto& j : AdTrace())
      if (j.value("unit", "") == unit) {
        std::string line = j.value("what", "");
        // Lines without a status stay bare, which is why a flow holds "show" next to "load
        // Loading".
        if (j.contains("status")) line += " " + j.value("status", "");
        out.push_back(line);
      }
    return out;
  }
};

constexpr const char* kBanner = "TestAds/TestBanner";
constexpr const char* kCover = "TestAds/TestAd";
// A child of the cover, so it leaves the screen together with it.
constexpr const char* kClose = "TestAds/TestAd/CloseAd";

TEST_F(TestAds, TheChosenBannerIsAStripAtTheBottomMarkedAsATestAdThatKeepsItsPresses) {
  Start();
  ASSERT_TRUE(Shown(kBanner));
  EXPECT_EQ(p->screen()->bannersShown(), 1u) << "only the chosen banner is on the screen";
  const engine::Rect strip = RectOf(kBanner);
  const auto [w, hgt] = p->GetBannerAdSize();
  EXPECT_NEAR(strip.x, 0, 0.01);
  EXPECT_NEAR(strip.y, 0, 0.01);
  EXPECT_NEAR(strip.w, w, 0.01);
  EXPECT_NEAR(strip.h, hgt, 0.01);
  EXPECT_EQ(TextOf(std::string(kBanner) + "/Label"), "Test Ad");
  EXPECT_EQ(TextOf(std::string(kBanner) + "/Unit"), std::string(S::HIGH_BANNER_AD_ID));

  // A press on the strip is the banner's; one above it is the game's.
  PressAt(270, hgt / 2);
  EXPECT_EQ(probe->seen + probe->buttonHits, 0);
  // Two pixels above the strip's edge, so the strip must take no more room than GetBannerAdSize()
  // reports.
  PressAt(270, hgt + 2);
  EXPECT_EQ(probe->seen, 1);
  EXPECT_EQ(probe->buttonHits, 1);

  p->HideBannerAd();
  EXPECT_FALSE(Shown(kBanner));
  p->ShowBannerAd();
  EXPECT_TRUE(Shown(kBanner));
  // Hiding keeps the banner for a later show, while Disable() destroys the views.
  p->Disable();
  EXPECT_FALSE(Shown(kBanner)) << "destroyed views leave the screen";
  EXPECT_EQ(p->screen()->bannersShown(), 0u);
}

TEST_F(TestAds, AnInterstitialTakesEveryPressUntilCloseAdAndTheClockRunsOn) {
  Start();
  p->ShowInterstitialAd();
  // The call only asks for the ad; the cover follows the SDK's opening event, which arrives with
  // the next frame.
  EXPECT_FALSE(Shown(kCover)) << "up when the SDK reports it opening";
  h.Frames(1);
  ASSERT_TRUE(Shown(kCover)) << "a loaded ad opens within a frame";
  // Opening and impression come in the same frame, so the status has already moved past Opening.
  ASSERT_EQ(Inter(2).Status(), InterStatus::RecordImpression);
  const engine::Rect cover = RectOf(kCover);
  EXPECT_EQ(cover, (engine::Rect{0, 0, 540, 960})) << "the whole view";
  EXPECT_EQ(TextOf(std::string(kCover) + "/Card/Title"), "Test Ad");
  EXPECT_TRUE(Shown(kClose)) << "with its close control";

  const double gameTime = h.engine->time().time;
  EXPECT_EQ(PressesReachingTheGame(), 0);
  Until(Now() + 10);  // long past any timeout: only the user closes it
  EXPECT_TRUE(Shown(kCover));
  // The five presses above ran frames too, about 0.08 s at 60 a second, hence the tolerance of
  // 0.2.
  EXPECT_NEAR(h.engine->time().time - gameTime, 10.0, 0.2) << "the game's clock never stops";
  EXPECT_FALSE(h.engine->paused());

  Click("CloseAd");
  EXPECT_FALSE(Shown(kCover)) << "off the screen in the frame of the press";
  EXPECT_EQ(probe->seen + probe->buttonHits, 0) << "the close press is the ad's too";
  // The cover goes in the frame of the click, but the closing and the new load are seen only after
  // one more frame.
  h.Frames(1);
  EXPECT_EQ(Inter(2).Status(), InterStatus::Loading) << "closed, and reloading at once";
  EXPECT_GT(PressesReachingTheGame(), 0) << "presses are the game's again";
  const auto flow = Flow(S::HIGH_INTERSTITIAL_AD_ID);
  EXPECT_EQ(flow, (std::vector<std::string>{"load Loading", "loaded Loaded", "show",
                                            "opening Opening", "impression RecordImpression",
                                            "closed Closed", "destroy", "load Loading"}));
}

TEST_F(TestAds, ARewardedAdCountsDownFiveSecondsToItsReward) {
  Start();
  p->LoadRewardedAds({"unit-r"});
  // The load takes 1 s; the extra 0.05 carries it safely past the due frame.
  Until(Now() + 1.05);
  int rewarded = 0;
  p->ShowRewardedAd([&] { ++rewarded; });
  h.Frames(1);
  ASSERT_TRUE(Shown(kCover));
  const std::string countdown = std::string(kCover) + "/Countdown";
  EXPECT_EQ(TextOf(countdown), "Reward in 5 s");
  EXPECT_EQ(TextOf(std::string(kCover) + "/Card/Kind"), "Rewarded");
  // About 2.02 s after the opening some 2.98 s are left, and the text says 3: the countdown rounds
  // up.
  Until(Now() + 2.0);
  EXPECT_EQ(TextOf(countdown), "Reward in 3 s");
  EXPECT_EQ(rewarded, 0);
  // Brings the ad to a little over 5 s, just past the moment of the reward.
  Until(Now() + 3.05);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(TextOf(countdown), "Reward earned");
  EXPECT_TRUE(Shown(kCover)) << "the reward does not close it";
  Click("CloseAd");
  h.Frames(1);
  EXPECT_FALSE(Shown(kCover));
  // Closing the ad must not pay the reward a second time.
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(Flow("unit-r"),
            (std::vector<std::string>{"load Loading", "loaded Loaded", "show", "opening Opening",
                                      "impression RecordImpression", "reward", "closed Closed",
                                      "load Loading"}));
}

TEST_F(TestAds, TheAdTraceShowsTheStartAndTheBannerWaterfall) {
  Start();
  const auto lines = AdTrace();
  // Stops here if the trace is too short, as lines up to index 7 are read next.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0].value("what", ""), "init");
  EXPECT_EQ(lines[7].value("what", ""), "initialized") << "after the six first loads";
  for (int i = 1; i < 7; ++i) EXPECT_EQ(lines[i].value("what", ""), "load");
  EXPECT_EQ(lines[1].value("kind", ""), "banner");
  EXPECT_EQ(lines[6].value("kind", ""), "interstitial");
  // Every banner loads in the same frame: each better one replaces the last.
  EXPECT_EQ(Flow(S::LOW_BANNER_AD_ID),
            (std::vector<std::string>{"load Loading", "hide Hide", "loaded Loaded", "show Show",
                                      "hide Hide"}));
  EXPECT_EQ(Flow(S::HIGH_BANNER_AD_ID),
            (std::vector<std::string>{"load Loading", "hide Hide", "loaded Loaded", "show Show"}));
}

TEST_F(TestAds, TheTestAdsLeaveWithTheirProvider) {
  Start();
  p->ShowInterstitialAd();
  Until(Now() + 1.0);
  ASSERT_TRUE(Shown(kCover));
  ASSERT_TRUE(Shown(kBanner));
  // A handle rather than a plain pointer, because it turns false when the object is destroyed and
  // can still be tested then.
  engine::Handle<engine::GameObject> root = Find("TestAds");
  ASSERT_TRUE(root);
  // Removal takes two steps: the objects are switched off at once and destroyed by the next frame.
  p.reset();
  EXPECT_FALSE(root->activeInHierarchy()) << "off the screen with the provider";
  h.Frames(1);
  EXPECT_FALSE(root) << "and gone in the next frame";
  EXPECT_GT(PressesReachingTheGame(), 0);
}

}  // namespace
