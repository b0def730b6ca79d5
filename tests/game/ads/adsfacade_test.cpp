/*
 * Checks that the ads facade initialises its provider once and passes requests on only when that
 * provider says it is initialised. A recording provider, installed through the facade's test hook,
 * writes the commands it receives to a list in the fixture, so comparing that list shows what went
 * through and what was dropped. Disable is the exception and goes through earlier too. The
 * factory's refusal of an unknown name is tested both directly and through a facade.
 */
#include <gtest/gtest.h>

#include "game/GameComponents.h"
#include "game/ads/AdsPlugin.h"
#include "tests/support/TestSupport.h"

namespace {

// Records every call; the test decides when it reports itself initialised.
class TestProvider : public AdsPlugin::IAdsProvider {
 public:
  // References into the fixture, because the provider is handed to the facade: the test reads the
  // calls and flips the flag from outside.
  std::vector<std::string>& calls;
  bool& initialized;
  TestProvider(std::vector<std::string>& c, bool& i) : calls(c), initialized(i) {}
  // The frame number is added to show when initialisation happens, not just that it does.
  void Initialize() override { calls.push_back("Initialize@" + Frame()); }
  void Disable() override { calls.push_back("Disable"); }
  bool Initialized() override { return initialized; }
  void ShowBannerAd() override { calls.push_back("ShowBannerAd"); }
  void HideBannerAd() override { calls.push_back("HideBannerAd"); }
  std::pair<float, float> GetBannerAdSize() override { return {320, 50}; }
  bool BannerAdReady() override { return true; }
  void ShowInterstitialAd() override { calls.push_back("ShowInterstitialAd"); }
  bool InterstitialAdReady() override { return true; }
  void ShowRewardedAd(std::function<void()> listener) override {
    calls.push_back("ShowRewardedAd");
    // Runs the listener at once, so a reward in a test means the facade passed the listener on.
    if (listener) listener();
  }
  bool RewardedAdReady() override { return true; }

 private:
  static std::string Frame() { return std::to_string(engine::Engine::Get().time().frameCount); }
};

struct AdsFacade : ::testing::Test {
  testing_support::HeadlessEngine h;
  std::vector<std::string> calls;
  bool initialized = false;
  AdsPlugin::AdsPlugin* facade = nullptr;

  void SetUp() override {
    h.world().CreateScene("Ads");
    engine::GameObject* o = h.world().CreateObject("Ads");
    // Stays off until the maker is installed; switched on after that, the facade works with the
    // test's provider.
    o->SetActive(false);
    facade = o->AddComponent<AdsPlugin::AdsPlugin>();
    facade->SetProviderMakerForTests(
        [this] { return std::make_unique<TestProvider>(calls, initialized); });
    o->SetActive(true);
  }
};

TEST_F(AdsFacade, RegistersTheFirstFacadeOnly) {
  EXPECT_EQ(AdsPlugin::AdsPlugin::Instance, facade);
  // A second facade can still be created, but the shared Instance keeps the first.
  auto* second = h.world().CreateObject("Second")->AddComponent<AdsPlugin::AdsPlugin>();
  EXPECT_NE(second, facade);
  EXPECT_EQ(AdsPlugin::AdsPlugin::Instance, facade);
}

TEST_F(AdsFacade, ProviderIsInitialisedOnceAfterTheEndOfTheFirstFrame) {
  EXPECT_TRUE(calls.empty());
  h.Frames(1);
  EXPECT_EQ(calls, std::vector<std::string>{"Initialize@0"});
  // The provider still says it isn't initialised, and the facade doesn't call Initialize again
  // because of that.
  h.Frames(5);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AdsFacade, RequestsBeforeInitialisationAreDroppedAndNotReplayed) {
  h.Frames(1);
  bool rewarded = false;
  facade->ShowBannerAd();
  facade->ShowInterstitialAd();
  facade->HideBannerAd();
  facade->ShowRewardedAd([&] { rewarded = true; });
  // The provider itself would answer 320 by 50 and ready; the zeros and the false below come from
  // the facade.
  EXPECT_EQ(facade->getBannerSize(), (std::pair<float, float>{0, 0}));
  EXPECT_FALSE(facade->RewardedAdIsReady());
  EXPECT_FALSE(rewarded);
  facade->Disable();  // forwarded even before initialisation
  // Flipping the flag is enough for later requests to pass; no second Initialize is made.
  initialized = true;
  h.Frames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"Initialize@0", "Disable"}))
      << "nothing queued, nothing replayed";

  facade->ShowBannerAd();
  facade->ShowRewardedAd([&] { rewarded = true; });
  EXPECT_EQ(facade->getBannerSize(), (std::pair<float, float>{320, 50}));
  EXPECT_TRUE(facade->RewardedAdIsReady());
  EXPECT_TRUE(rewarded);
  EXPECT_EQ(calls.back(), "ShowRewardedAd");
}

TEST_F(AdsFacade, AFailingProviderLeavesTheFacadeWithoutOneForGood) {
  engine::GameObject* o = h.world().CreateObject("Failing");
  o->SetActive(false);
  auto* failing = o->AddComponent<AdsPlugin::AdsPlugin>();
  failing->SetProviderMakerForTests([]() -> std::unique_ptr<AdsPlugin::IAdsProvider> {
    // 7 names no provider, so the factory throws while the facade is getting its provider. The
    // exception doesn't reach the test, and the facade can still be called, with its requests
    // doing nothing.
    AdsPlugin::AdsProviderFactory factory(static_cast<AdsPlugin::AdsProviderName>(7));
    return factory.CreateAdsProvider();
  });
  o->SetActive(true);
  h.Frames(3);
  EXPECT_EQ(failing->adsProvider, nullptr);
  EXPECT_FALSE(failing->Initialized());
  failing->ShowBannerAd();
  failing->Disable();
  EXPECT_EQ(failing->getBannerSize(), (std::pair<float, float>{0, 0}));
}

TEST(AdsProviderFactory, UnknownNamesRaiseTheFixedMessage) {
  AdsPlugin::AdsProviderFactory factory(static_cast<AdsPlugin::AdsProviderName>(7));
  try {
    factory.CreateAdsProvider();
    // FAIL returns from the test and doesn't throw, so the catch below can't swallow it.
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Can't find 7 realisation.");
  }
}

}  // namespace
