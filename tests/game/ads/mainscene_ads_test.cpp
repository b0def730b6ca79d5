/*
 * Checks ads in the main scene at two levels. The Game tests run the whole program as a separate
 * process with an input script, then compare frame numbers in its trace to prove what happened
 * before, during and after an ad. The MainSceneWithAds tests load the same scene inside the test
 * process, where they can step frames and look at objects directly. Both set ads-fill to 1 where
 * an ad is wanted, because a headless run fills no request by default.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Backends.h"
#include "engine/render/Camera.h"
#include "game/GameComponents.h"
#include "game/ads/AdsDummy.h"
#include "game/ads/AdsPlugin.h"
#include "game/ads/admob/AdMobAdsProvider.h"
#include "game/ball/BallModel.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::RunTapclimb;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Parsing is told not to throw: a line that is not valid JSON comes back discarded and is skipped,
// so it cannot end the test.
std::vector<nlohmann::json> ReadTrace(const fs::path& file) {
  std::vector<nlohmann::json> out;
  for (const std::string& line : testing_support::ReadLines(file)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

// The real game, headless, with an input script and a trace.
struct Game {
  TempDir dir;
  std::vector<nlohmann::json> trace;
  testing_support::ProcessResult result;

  // Runs the game to its end and only then reads the trace, so the queries below need a finished
  // Run. The data directory lies in this object's own temporary folder, which keeps state saved by
  // one Game from reaching another.
  void Run(const std::string& script, int frames, std::vector<std::string> extra = {}) {
    WriteFile(dir / "input.txt", script);
    std::vector<std::string> args{"--scene",
                                  "MainScene",
                                  "--headless",
                                  "--frames",
                                  std::to_string(frames),
                                  "--data-dir",
                                  (dir / "data").string(),
                                  "--input",
                                  (dir / "input.txt").string(),
                                  "--trace",
                                  (dir / "trace.jsonl").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    result = RunTapclimb(args);
    trace = ReadTrace(dir / "trace.jsonl");
  }
  // Frames of the trace lines of one kind that match every field given.
  std::vector<std::uint64_t> Frames(const std::string& ev,
                                    const std::map<std::string, std::string>& fields = {}) const {
    std::vector<std::uint64_t> out;
    for (const auto& j : trace) {
      if (j.value("ev", "") != ev) continue;
      bool match = true;
      // A missing field counts as an empty text and so fails to match any other value. The fields
      // asked for must hold texts, since value() throws on another type.
      for (const auto& [k, v] : fields) match = match && j.value(k, "") == v;
      if (match) out.push_back(j.value("frame", std::uint64_t{0}));
    }
    return out;
  }
  // Left and right taps are collected one after the other, so they are sorted to give a single
  // order by frame.
  std::vector<std::uint64_t> Taps() const {
    auto left = Frames("broadcast", {{"name", "TapLeft"}});
    auto right = Frames("broadcast", {{"name", "TapRight"}});
    left.insert(left.end(), right.begin(), right.end());
    std::sort(left.begin(), left.end());
    return left;
  }
};

// For events that must happen exactly once. A wrong count is reported without stopping the test,
// and an empty list gives 0 so that the caller still has a frame to compare.
std::uint64_t Only(const std::vector<std::uint64_t>& frames, const char* what) {
  EXPECT_EQ(frames.size(), 1u) << what;
  return frames.empty() ? 0 : frames[0];
}

TEST(MainSceneAds, SwitchingToInfinityShowsAnInterstitialThatTakesEveryPressUntilCloseAd) {
  Game g;
  // Each line is a frame and an action. The ad opens soon after 200, so the presses at 280, 300
  // and 320 fall under it; 400 closes it, and the tap at 450 shows that the game hears presses
  // again.
  g.Run(
      "200 click ModeButton\n"
      "280 tap-left\n"
      "300 tap-right\n"
      "320 press 270 900\n"
      "400 click CloseAd\n"
      "450 tap-left\n",
      470, {"--ads-fill", "1"});
  ASSERT_EQ(g.result.exitCode, 0) << g.result.err;
  const std::uint64_t infinity =
      Only(g.Frames("broadcast", {{"name", "SetInfinityMode"}}), "SetInfinityMode");
  const std::map<std::string, std::string> inter{{"kind", "interstitial"}};
  auto with = [&](const char* what) {
    auto f = inter;
    f["what"] = what;
    return g.Frames("ad", f);
  };
  // The request goes out in the very frame of the mode switch.
  EXPECT_EQ(Only(with("show"), "show"), infinity);
  const std::uint64_t opening = Only(with("opening"), "opening");
  EXPECT_EQ(opening, infinity + 1) << "a loaded ad is up within a frame of the show";
  EXPECT_EQ(Only(with("closed"), "closed"), 400u) << "closed by the click on CloseAd";
  // Both ends count as covered, so even the press that closes the ad must not reach the game as a
  // tap.
  for (std::uint64_t tap : g.Taps())
    EXPECT_FALSE(tap >= opening && tap <= 400) << "a press reached the game under the ad: " << tap;
  EXPECT_EQ(g.Frames("broadcast", {{"name", "TapLeft"}}).back(), 450u) << "the game's again";
  EXPECT_EQ(with("load").back(), 400u) << "a fresh interstitial loads at once";

  // The close control exists only while an ad is up.
  Game none;
  // No ad has been asked for here, so the scripted click finds no target, and that ends the run
  // with exit code 1 and an error naming the click.
  none.Run("100 click CloseAd\n", 120, {"--ads-fill", "1"});
  EXPECT_EQ(none.result.exitCode, 1);
  EXPECT_NE(none.result.err.find("click CloseAd"), std::string::npos) << none.result.err;
}

TEST(MainSceneAds, TheOffersCountdownRunsOnUnderTheInterstitial) {
  // The ad asked for at 200 stays up until 450, which leaves the offer time to run out beneath it.
  const std::string script =
      "5 click PlayButton\n"
      "200 click TryContinueButton\n"
      "450 click CloseAd\n";
  Game ad;
  ad.Run(script, 470, {"--ads-fill", "1"});
  ASSERT_EQ(ad.result.exitCode, 0) << ad.result.err;
  const std::uint64_t offer = Only(ad.Frames("broadcast", {{"name", "TryContinue"}}), "offer");
  // The offer has to be up before the scripted click at 200, or the click would not be answering
  // it.
  ASSERT_LT(offer, 200u);
  const std::uint64_t opening =
      Only(ad.Frames("ad", {{"what", "opening"}, {"kind", "interstitial"}}), "opening");
  const std::uint64_t closed =
      Only(ad.Frames("ad", {{"what", "closed"}, {"kind", "interstitial"}}), "closed");
  // Deliveries are logged by receiver, so naming one receiver picks out a single line for the game
  // over.
  const std::uint64_t over =
      Only(ad.Frames("deliver", {{"name", "EndGame"}, {"to", "GameUIController"}}), "game over");
  EXPECT_GT(over, opening);
  EXPECT_LT(over, closed) << "the offer ran out while the ad was up";

  // Without ads (headless default: no fill) the offer ends in the same frame.
  Game plain;
  // The CloseAd line is left out because no ad opens, and a click that finds nothing would fail
  // the run.
  plain.Run("5 click PlayButton\n200 click TryContinueButton\n", 470);
  ASSERT_EQ(plain.result.exitCode, 0) << plain.result.err;
  EXPECT_TRUE(plain.Frames("ad", {{"what", "opening"}}).empty()) << "no fill, no ad";
  EXPECT_EQ(
      Only(plain.Frames("deliver", {{"name", "EndGame"}, {"to", "GameUIController"}}), "game over"),
      over);
}

// The main scene in this process, with fill 1.
struct MainSceneWithAds : ::testing::Test {
  // Declared before the engine because the engine's config is built from its path.
  TempDir traceDir;
  testing_support::HeadlessEngine h{Config(traceDir / "trace.jsonl")};

  // Static because it runs while the members are still being initialised.
  static engine::EngineConfig Config(const fs::path& trace) {
    engine::EngineConfig config;
    config.contentRoot = TAPCLIMB_CONTENT;
    config.traceFile = trace.string();
    config.settings["ads-fill"] = "1";
    return config;
  }
  void SetUp() override {
    // Component types and engine systems go in before the scene is loaded, as loading creates
    // objects that use them.
    RegisterGameComponents(h.engine->registry());
    engine::AddEngineSystems(*h.engine);
    std::string error;
    ASSERT_TRUE(h.engine->scenes().LoadScene("MainScene", error)) << error;
  }
  engine::GameObject* Find(const std::string& path) {
    for (const auto& scene : h.world().scenes())
      if (engine::GameObject* obj = scene->FindPath(path)) return obj;
    return nullptr;
  }
  // Asks for the whole hierarchy, so a banner under a switched-off parent counts as down.
  bool BannerUp() {
    engine::GameObject* banner = Find("TestAds/TestBanner");
    return banner && banner->activeInHierarchy();
  }
  template <class Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    // The condition is tested before each frame, so one that already holds costs no frame. It is
    // asked once more at the end and should have no side effects.
    for (int i = 0; i < maxFrames && !pred(); ++i) h.Frames(1);
    return pred();
  }
};

TEST_F(MainSceneWithAds, AGameOverShowsTheBanner) {
  ASSERT_TRUE(RunUntil([&] { return BannerUp(); }, 200)) << "the first banner shows as it loads";
  AdsPlugin::AdsPlugin* ads = AdsPlugin::AdsPlugin::Instance;
  ASSERT_TRUE(ads && ads->Initialized());
  // The banner is hidden by hand so that its return can only come from the game's own request at
  // the end of the run.
  ads->HideBannerAd();
  h.Frames(1);
  ASSERT_FALSE(BannerUp());

  // The middle of the 540 wide view and 0.62 * 960 = 595.2 up. With no tap after this one, the
  // ball falls by itself.
  h.engine->QueuePress({270.f, 0.62f * 960.f});  // play: the run's only tap
  h.Frames(1);
  ApplicationModel& m = *h.world().FindObjectOfType<::App>()->appModel;
  ASSERT_TRUE(RunUntil([&] { return m.ballModel->endGame; }, 600)) << "the ball never fell";
  EXPECT_FALSE(BannerUp()) << "not before the game's request";
  ASSERT_TRUE(RunUntil([&] { return BannerUp(); }, 120)) << "the run's end brings it back";
  const auto [w, hgt] = ads->getBannerSize();
  EXPECT_EQ(w, 540.0f);
  EXPECT_GT(hgt, 0.0f);
}

TEST_F(MainSceneWithAds, ThePlaceholderAdCoversTheViewAndIsIdle) {
  h.Frames(2);
  auto* dummy = Find("Ads")->GetComponent<AdsPlugin::AdsDummy>();
  ASSERT_TRUE(dummy);
  engine::SpriteRenderer* overlay = dummy->adsDummyImage.get();
  ASSERT_TRUE(overlay) << "its overlay sprite is set in the scene";
  EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "off while idle";
  EXPECT_FALSE(dummy->go);

  int shown = 0;
  // The first callback has run exactly once by the time the sheet is up; the second is left null.
  dummy->StartDummy([&] { ++shown; }, nullptr);
  h.Frames(30);
  EXPECT_EQ(shown, 1);
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_TRUE(cam);
  // The sheet rides on the camera and spans its whole view.
  const engine::Vec3 c = cam->transform().position();
  const engine::Vec3 o = overlay->transform().position();
  EXPECT_NEAR(o.x, c.x, 1e-4);
  EXPECT_NEAR(o.y, c.y, 1e-4);
  // The world positions of two opposite view corners; their difference is the size the sheet must
  // at least reach.
  const engine::Vec3 low = cam->ScreenToWorld({0, 0, 0});
  const engine::Vec3 high = cam->ScreenToWorld({540, 960, 0});
  EXPECT_GE(overlay->shape.size.x, high.x - low.x);
  EXPECT_GE(overlay->shape.size.y, high.y - low.y);
  EXPECT_GT(overlay->sortingOrder, 20) << "above the ball";
  // 30 + 31 = 61 frames after the start, the sheet has gone away with no call to stop it.
  h.Frames(31);
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
}

}  // namespace
