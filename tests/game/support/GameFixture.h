#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/ads/AdsPlugin.h"
#include "tests/support/TestSupport.h"

class App;
class ApplicationModel;
class ApplicationView;
class ApplicationController;

namespace game_testing {

// The node at path ("App/Views/Sound") in a scene document, or null.
nlohmann::ordered_json* SceneNode(nlohmann::ordered_json& scene, const std::string& path);
// The component of a type on a scene document node, or null.
nlohmann::ordered_json* SceneComponent(nlohmann::ordered_json& node, const std::string& type);

// An Ogg Vorbis clip of the given length (8 kHz mono): a quiet tone, so that a
// mixer that skips silence still has something to play.
void WriteClip(const std::filesystem::path& file, double seconds);

// The seven clips of the sound player and their lengths in seconds.
std::map<std::string, double> DefaultClips();

// What the fake ads provider was asked for.
struct AdsCalls {
  int banners = 0;
  int interstitials = 0;
  int rewarded = 0;
};

// An ads provider that is ready at once and counts the requests.
class FakeAdsProvider final : public AdsPlugin::IAdsProvider {
 public:
  explicit FakeAdsProvider(std::shared_ptr<AdsCalls> calls) : calls_(std::move(calls)) {}
  void Initialize() override { initialized_ = true; }
  void Disable() override {}
  bool Initialized() override { return initialized_; }
  void ShowBannerAd() override { ++calls_->banners; }
  void HideBannerAd() override {}
  std::pair<float, float> GetBannerAdSize() override { return {0, 0}; }
  bool BannerAdReady() override { return true; }
  void ShowInterstitialAd() override { ++calls_->interstitials; }
  bool InterstitialAdReady() override { return true; }
  void ShowRewardedAd(std::function<void()> listener) override {
    ++calls_->rewarded;
    if (listener) listener();
  }
  bool RewardedAdReady() override { return true; }

 private:
  std::shared_ptr<AdsCalls> calls_;
  bool initialized_ = false;
};

struct GameFixtureOptions {
  // Clips written into the content copy, by Audio name; leave one out to test
  // missing content.
  std::map<std::string, double> clips = DefaultClips();
  // Replace the facade's provider by a FakeAdsProvider (ready after the first frame).
  bool fakeAds = true;
  std::map<std::string, std::string> settings;
  // Any other engine setting (screenshots, frame time, seed...).
  std::function<void(engine::EngineConfig&)> configure;
  // Edits the scene document before it is loaded (a broken or varied fixture).
  std::function<void(nlohmann::ordered_json& scene)> editScene;
  // Start fails the test when start-up logs an error or the root does not start;
  // off for deliberately broken content.
  bool expectCleanStart = true;
};

// The shared game fixture: a headless engine with every engine system and game
// component, the content of tests/game/fixtures/content copied to a temporary
// folder (plus the sound clips), a trace file, and the scene "GameFixture".
//
//   GameFixture fx;
//   fx.engine().prefs().SetString("Save", ...);  // before Start, if wanted
//   ASSERT_TRUE(fx.Start());
//   fx.Frames(1);
class GameFixture {
 public:
  explicit GameFixture(GameFixtureOptions options = {});
  ~GameFixture();
  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  // Loads the scene; false (with a test failure and the reason) when it does not
  // start: a load error, or (unless expectCleanStart is off) a root that did not
  // start or an error logged during start-up. One fixture at a time: the engine's
  // service entry point is process-wide.
  bool Start();

  engine::Engine& engine() { return *h_.engine; }
  engine::World& world() { return h_.engine->world(); }
  testing_support::HeadlessEngine& headless() { return h_; }
  const std::filesystem::path& content() const { return h_.content.path(); }
  const std::filesystem::path& data() const { return h_.data.path(); }

  ::App* app();
  ApplicationModel& model();
  ApplicationView& view();
  ApplicationController& controller();

  void Frames(int n) { h_.Frames(n); }
  // A press at pixel (x, y) in the next frame, which is run.
  void TapAt(float x, float y);
  // Runs frames until the analytics back end is ready (at most maxFrames); false if it never is.
  bool RunUntilAnalyticsReady(int maxFrames = 120);
  // Runs frames until pred holds (at most maxFrames); false if it never does.
  template <class Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Frames(1);
    }
    return pred();
  }

  // Trace lines, all of them or those of one kind ("audio", "log", "deliver"...).
  std::vector<nlohmann::json> Trace(const std::string& kind = "") const;
  // Log lines traced so far, each "info: text" or "error: text".
  std::vector<std::string> LogLines() const;
  std::vector<std::string> Errors() const;
  // Trace lines seen so far, to look only at what comes after a mark.
  std::size_t TraceMark() const { return Trace().size(); }
  std::vector<nlohmann::json> TraceSince(std::size_t mark, const std::string& kind = "") const;

  const AdsCalls& ads() const { return *ads_; }
  engine::GameObject* Find(const std::string& path);
  // A component on the object at path, or null.
  template <class T>
  T* Get(const std::string& path) {
    engine::GameObject* obj = Find(path);
    return obj ? obj->GetComponent<T>() : nullptr;
  }

 private:
  static engine::EngineConfig Config(const GameFixtureOptions& options,
                                     const std::filesystem::path& trace);

  testing_support::TempDir traceDir_;
  GameFixtureOptions options_;
  testing_support::HeadlessEngine h_;
  std::shared_ptr<AdsCalls> ads_ = std::make_shared<AdsCalls>();
};

}  // namespace game_testing
