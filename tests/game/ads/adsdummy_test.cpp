/*
 * Checks the placeholder ad, which fades an overlay to black, calls back, and fades it out again.
 * The tests start it with recording callbacks, run whole frames, and compare which callbacks ran,
 * and when, with the overlay's colour and on/off state. A full run is 60 frames: 30 of fade-in
 * ending with the show, then 30 of fade-out with the hide after 15.
 */
#include "game/ads/AdsDummy.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/TestSupport.h"

namespace {

using AdsPlugin::AdsDummy;

// A placeholder with its overlay sprite (switched off, as in the scene), and a
// record of the frames in which the callbacks ran. 60 frames a second: one
// fade of 0.5 s takes 30 frames.
struct Dummy : ::testing::Test {
  testing_support::TempDir traceDir;
  testing_support::HeadlessEngine h{Config(traceDir / "trace.jsonl")};
  engine::SpriteRenderer* overlay = nullptr;
  AdsDummy* dummy = nullptr;
  std::vector<std::pair<std::string, std::uint64_t>> calls;

  static engine::EngineConfig Config(const std::filesystem::path& trace) {
    engine::EngineConfig config;
    config.traceFile = trace.string();
    return config;
  }
  void SetUp() override {
    h.world().CreateScene("Ads");
    engine::GameObject* image = h.world().CreateObject("AdsDummyImage");
    overlay = image->AddComponent<engine::SpriteRenderer>();
    image->SetActive(false);
    dummy = h.world().CreateObject("Ads")->AddComponent<AdsDummy>();
    dummy->adsDummyImage = overlay;
    h.Frames(1);
  }
  std::function<void()> Record(const std::string& name) {
    // The name is copied but the fixture is held by pointer, so the callback must not run after
    // the test. The frame number is read when the callback runs, not when it is made.
    return [this, name] { calls.emplace_back(name, h.engine->time().frameCount); };
  }
  // The number of the last frame run.
  std::uint64_t Frame() const { return h.engine->time().frameCount; }
  bool OverlayOn() const { return overlay->gameObject()->activeSelf(); }
  std::vector<std::string> Errors() const {
    return testing_support::TraceErrors(traceDir / "trace.jsonl");
  }
};

TEST_F(Dummy, FadesInShowsFadesOutAndHidesHalfwayOnce) {
  for (const bool withHide : {true, false}) {
    SCOPED_TRACE(withHide ? "with adHide" : "without adHide");
    calls.clear();
    dummy->StartDummy(Record("show"), withHide ? Record("hide") : nullptr);
    EXPECT_TRUE(OverlayOn());
    EXPECT_EQ(overlay->color(), engine::Color::Clear());
    const std::uint64_t start = Frame() + 1;  // the first frame of the fade-in
    h.Frames(1);
    EXPECT_EQ(overlay->color().a, 0.0f) << "a frame's colour uses the progress before it";
    h.Frames(14);
    // 15 frames have run, and the 15th draws the progress made by the 14 before it.
    EXPECT_NEAR(overlay->color().a, 14.0f / 30, 1e-4) << "halfway to black";
    float alpha = 0;
    // The bound, twice a full run, ends the loop if the overlay doesn't go off.
    while (OverlayOn() && Frame() < start + 120) {
      h.Frames(1);
      // Catches the alpha in the very frame of the show, before the fade-out begins to change it.
      if (calls.size() == 1 && calls[0].second == Frame()) alpha = overlay->color().a;
    }
    EXPECT_FALSE(OverlayOn());
    EXPECT_FALSE(dummy->go);
    EXPECT_TRUE(dummy->hideAction) << "set also without a callback";
    // With start as the first frame, the 30th is start + 29; the hide follows 15 frames on, at
    // start + 44.
    std::vector<std::pair<std::string, std::uint64_t>> expected{{"show", start + 29}};
    if (withHide) expected.push_back({"hide", start + 29 + 15});
    ASSERT_EQ(calls, expected) << "show at 0.5 s, hide once at 0.75 s";
    EXPECT_NEAR(alpha, 29.0f / 30, 1e-4) << "black, in the frame of the show";
    EXPECT_EQ(Frame(), start + 59) << "switched off at 1.0 s";
  }
}

TEST_F(Dummy, DoesNotAdvanceWhileTheGameIsStoppedAndIdleChangesNothing) {
  const engine::Color idle{0.2f, 0.3f, 0.4f, 0.5f};
  overlay->SetColor(idle);
  h.Frames(10);
  EXPECT_EQ(overlay->color(), idle) << "an idle placeholder changes nothing";
  EXPECT_FALSE(OverlayOn());

  dummy->StartDummy(Record("show"), Record("hide"));
  h.engine->time().timeScale = 0;
  h.Frames(100);
  EXPECT_EQ(dummy->t, 0.0f);
  EXPECT_EQ(overlay->color(), engine::Color::Clear());
  EXPECT_TRUE(calls.empty());
  h.engine->time().timeScale = 1;
  // 30 frames finish only the fade-in: the show has run and the hide is still 15 frames away.
  h.Frames(30);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Dummy, StartingAgainStartsOverWithTheNewCallbacks) {
  dummy->StartDummy(Record("first show"), Record("first hide"));
  // The show ran in the 30th frame and the hide is due in the 45th, so a restart after 40 drops
  // the first hide. That leaves three calls: first show, second show, second hide.
  h.Frames(40);  // into the fade-out
  ASSERT_EQ(calls.size(), 1u);
  dummy->StartDummy(Record("second show"), Record("second hide"));
  EXPECT_EQ(overlay->color(), engine::Color::Clear());
  h.Frames(80);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].first, "second show");
  EXPECT_EQ(calls[2].first, "second hide");
}

TEST_F(Dummy, WithoutItsOverlayItSaysSoOnceAndStaysIdle) {
  dummy->adsDummyImage = nullptr;
  dummy->StartDummy(Record("show"), Record("hide"));
  dummy->StartDummy(Record("show"), Record("hide"));
  // Longer than a full run of 60 frames, so a fade that had started would have called back by now.
  h.Frames(80);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(dummy->go);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("adsDummyImage"), std::string::npos) << errors[0];
}

}  // namespace
