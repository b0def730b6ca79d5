#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/UIText.h"
#include "sdk/ads/MobileAds.h"

namespace AdsPlugin::AdMobAds {

// The pressable parts of a test ad. "Block" takes a press so that nothing below
// the ad sees it; "Close" also closes the ad. A rewarded ad's countdown text
// follows the engine's real-time clock.
class TestAdControl final : public engine::Behaviour {
  ENGINE_COMPONENT(TestAdControl)
 public:
  TestAdControl() = default;
  // Runtime state belongs to the ad on screen, never to a copy.
  TestAdControl(const TestAdControl& o) : engine::Behaviour(o) {}

  std::function<void()> onClose;
  double rewardAt = -1;  // rewarded: when the reward is earned; else -1
  engine::Handle<engine::UIText> countdown;

  void ListOperations(engine::OperationList& ops) override;
  void Block();
  void Close();
  // "Reward in N s" while the countdown runs, then "Reward earned".
  static std::string CountdownText(double secondsLeft);

 protected:
  void OnUpdate() override;
};

// Shows the SDK stand-in's ads on the engine's screen as test ads: banners as a
// strip at the bottom, full-screen ads as a cover with a close control named
// "CloseAd". They are UI objects under a canvas above every other, in a scene
// of their own, so the UI draws them and "click CloseAd" finds the control;
// their presses never reach the game. Runs on the main thread (the provider delivers every report
// there).
class TestAdScreen final : public sdk::ads::AdScreen {
 public:
  static constexpr std::int32_t kSortingOrder = 30000;
  static constexpr const char* kRootName = "TestAds";
  static constexpr const char* kCloseName = "CloseAd";

  ~TestAdScreen() override;

  void ShowBanner(std::uint64_t viewId, const std::string& unitId, float width,
                  float height) override;
  void HideBanner(std::uint64_t viewId) override;
  void Present(const sdk::ads::ShownAd& ad) override;
  void Dismiss(std::uint64_t id) override;

  // Takes every test ad off the screen and ignores later calls (the provider is going).
  void Detach();

  std::size_t bannersShown() const { return banners_.size(); }
  std::size_t adsShown() const { return shown_.size(); }

 private:
  engine::GameObject* Root();
  static void Drop(engine::Handle<engine::GameObject>& object);

  bool detached_ = false;
  engine::Handle<engine::GameObject> root_;
  std::map<std::uint64_t, engine::Handle<engine::GameObject>> banners_;
  std::map<std::uint64_t, engine::Handle<engine::GameObject>> shown_;
};

}  // namespace AdsPlugin::AdMobAds
