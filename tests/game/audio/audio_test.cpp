/*
 * Checks which clip plays on which audio source when game events reach the audio controller.
 * Events go straight to that controller, and the result is read from the two sources and from the
 * "audio" entries of the fixture's trace. Music and most jingles share the main source, while the
 * best-score sound has the additional one. A jingle on the main source gives way to the menu music
 * near its end, so several tests run frames after sending an event. A trace mark taken beforehand
 * keeps earlier entries out of the comparison.
 */
#include "game/audio/Audio.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/screens/Canvas.h"
#include "game/screens/Menu.h"
#include "tests/game/support/GameFixture.h"

using Enums::EventName;
using game_testing::GameFixture;
using game_testing::GameFixtureOptions;

namespace {

struct Channel {
  std::string clip;
  bool loop = false;
  bool playing = false;
};

// Returns a snapshot, not a live view, so it must be called again after frames have run. A source
// without a clip gives an empty name.
Channel Main(GameFixture& fx) {
  engine::AudioSource& s = *fx.view().audioView->audioGO;
  return {s.clip ? s.clip->name() : std::string(), s.loop, s.isPlaying()};
}

Channel Addition(GameFixture& fx) {
  engine::AudioSource& s = *fx.view().audioView->audioAddition;
  return {s.clip ? s.clip->name() : std::string(), s.loop, s.isPlaying()};
}

// Bypasses the broadcast: no other controller reacts, so a StartGame sent here changes the sound
// without starting a run.
void Send(GameFixture& fx, EventName e) {
  Deliver(nullptr, fx.controller().audioController, 2, e);
}

}  // namespace

TEST(Audio, LoadsEveryClipOfTheSoundsFolderByName) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  AudioModel& m = *fx.model().audioModel;
  EXPECT_FALSE(m.mute);
  ASSERT_EQ(m.audios.size(), 7u);
  // In the loader's order, which is by file name.
  std::vector<std::string> names;
  for (const auto& a : m.audios) names.push_back(Enums::Name(a.name));
  EXPECT_EQ(names, (std::vector<std::string>{"Back", "EndGame", "InGame", "InGameInfinity", "Menu",
                                             "NewScore", "Play"}));
  // Stops the test before the next line would dereference a missing clip.
  ASSERT_TRUE(m.Clip(Enums::Audio::InGame));
  EXPECT_EQ(m.Clip(Enums::Audio::InGame)->name(), "InGame");
  // The scene starts the menu music on the main channel.
  EXPECT_EQ(Main(fx).clip, "Menu");
  EXPECT_TRUE(Main(fx).playing);
}

TEST(Audio, EventsChooseTheClipAndTheChannel) {
  struct Case {
    const char* name;
    EventName event;
    bool levelMode;
    const char* channel;
    const char* clip;
    bool loop;
  };
  const Case cases[] = {
      {"run in Level mode", EventName::StartGame, true, "main", "InGame", true},
      {"run in Infinity mode", EventName::StartGame, false, "main", "InGameInfinity", true},
      {"death", EventName::EndGame, true, "main", "EndGame", false},
      {"level complete", EventName::LevelComplete, true, "main", "NewScore", false},
      {"new best score", EventName::NewBestScore, false, "addition", "NewScore", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so that a clip left by the previous case cannot satisfy the
    // checks.
    GameFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.Frames(1);
    // Set by hand because the event alone does not carry the mode, which decides between InGame
    // and InGameInfinity.
    fx.model().LevelMode = c.levelMode;
    const std::size_t mark = fx.TraceMark();
    Send(fx, c.event);
    const auto traced = fx.TraceSince(mark, "audio");
    // One event makes exactly one change; the assertion also guards the indexing below.
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].value("channel", ""), c.channel);
    EXPECT_EQ(traced[0].value("clip", ""), c.clip);
    // The fallback is the opposite of the expected value, so an entry without the field fails
    // instead of passing by luck.
    EXPECT_EQ(traced[0].value("loop", !c.loop), c.loop);
    const Channel changed = std::string(c.channel) == "main" ? Main(fx) : Addition(fx);
    EXPECT_EQ(changed.clip, c.clip);
    EXPECT_TRUE(changed.playing);
    if (std::string(c.channel) == "main") {
      EXPECT_EQ(changed.loop, c.loop);
      EXPECT_FALSE(fx.view().audioView->audioGO->playOnAwake);
    } else {
      EXPECT_EQ(Main(fx).clip, "Menu") << "the effect plays over the music";
      EXPECT_TRUE(Main(fx).playing);
    }
  }
}

TEST(Audio, OtherEventsChangeNothing) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  const std::size_t mark = fx.TraceMark();
  for (EventName e :
       {EventName::GoMenu, EventName::TapLeft, EventName::TapRight, EventName::SetLevelMode,
        EventName::SetInfinityMode, EventName::TryContinue, EventName::Continue})
    Send(fx, e);
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty());
  EXPECT_EQ(Main(fx).clip, "Menu");
}

TEST(Audio, WhileMutedEventsAreIgnored) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  // Muting blocks new sounds from events, but the menu clip already set on the main channel stays
  // there.
  fx.model().audioModel->mute = true;
  const std::size_t mark = fx.TraceMark();
  for (EventName e : {EventName::StartGame, EventName::EndGame, EventName::LevelComplete,
                      EventName::NewBestScore})
    Send(fx, e);
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty());
  EXPECT_EQ(Main(fx).clip, "Menu");
  EXPECT_EQ(Addition(fx).clip, "");
}

TEST(Audio, AJingleGivesWayToTheMenuMusicInItsLastTenthOfASecond) {
  // Lengths whose last tenth does not start on a frame boundary, and one that does.
  for (double length : {1.005, 0.5, 1.0}) {
    SCOPED_TRACE(length);
    GameFixtureOptions options;
    // Clip lengths must be in the options before the fixture is built from them.
    options.clips["EndGame"] = length;
    GameFixture fx(options);
    ASSERT_TRUE(fx.Start());
    fx.Frames(1);
    Send(fx, EventName::EndGame);
    engine::AudioSource& main = *fx.view().audioView->audioGO;
    ASSERT_EQ(main.clip->name(), "EndGame");
    // Both hold a frame index, with -1 meaning not seen yet; the loop ends at the first switch.
    int switched = -1, firstInWindow = -1;
    for (int frame = 0; frame < 200 && switched < 0; ++frame) {
      // What the rule sees this frame: the mixer moves on at the end of the frame.
      const bool inWindow = main.time() >= main.clipLength() - 0.1;
      // At 60 frames a second, a 1.005 s clip opens its window at 0.905 s: frame 54 still sees
      // 0.900 and frame 55 sees 0.917, so 55 would be recorded.
      if (inWindow && firstInWindow < 0) firstInWindow = frame;
      fx.Frames(1);
      if (main.clip->name() == "Menu") switched = frame;
    }
    // Fails if the position never reached the window, where both indices could be -1 and compare
    // equal.
    ASSERT_GE(firstInWindow, 0);
    EXPECT_EQ(switched, firstInWindow);
    EXPECT_TRUE(main.loop);
    EXPECT_TRUE(main.isPlaying());
    // Not before the window: the frame before saw a position short of it.
    EXPECT_LT((switched - 1) * fx.engine().config().fixedDeltaTime, length - 0.1 + 1e-9);
  }
}

TEST(Audio, TheEndOfJingleRuleDoesNotLookAtMute) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  Send(fx, EventName::LevelComplete);
  // Mute is set after the jingle has started, since a muted controller would have ignored the
  // event itself.
  fx.model().audioModel->mute = true;
  ASSERT_TRUE(fx.RunUntil([&] { return Main(fx).clip == "Menu"; }, 200));
  EXPECT_TRUE(Main(fx).loop);
}

TEST(Audio, ANewRunDuringAJingleReplacesIt) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  Send(fx, EventName::EndGame);
  fx.Frames(10);
  Send(fx, EventName::StartGame);
  // Taken after StartGame, so the entry for the new run's own clip is not counted.
  const std::size_t mark = fx.TraceMark();
  fx.Frames(200);
  EXPECT_EQ(Main(fx).clip, "InGame");
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty())
      << "a looping clip is never replaced by the rule";
}

TEST(Audio, AMissingClipIsReportedOnceAndSkipped) {
  GameFixtureOptions options;
  options.clips.erase("InGame");
  GameFixture fx(options);
  ASSERT_TRUE(fx.Start());
  const std::size_t mark = fx.TraceMark();
  Send(fx, EventName::StartGame);
  // The repeat shows that a second request for the same missing clip adds no further report.
  Send(fx, EventName::StartGame);
  fx.Frames(5);
  // A request that cannot be met leaves the current music untouched instead of silencing the
  // channel.
  EXPECT_EQ(Main(fx).clip, "Menu");
  EXPECT_TRUE(Main(fx).playing);
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty());
  int reports = 0;
  for (const auto& e : fx.Errors())
    if (e.find("Sounds/InGame") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1) << testing::PrintToString(fx.Errors());
  // The other clips still play.
  Send(fx, EventName::EndGame);
  EXPECT_EQ(Main(fx).clip, "EndGame");
}

TEST(Audio, WithoutAClipOnTheMainChannelTheRuleWaits) {
  GameFixtureOptions options;
  options.editScene = [](nlohmann::ordered_json& scene) {
    auto* source = game_testing::SceneComponent(*game_testing::SceneNode(scene, "App/Views/Sound"),
                                                "AudioSource");
    // Looping is switched off as well, because the rule passes over looping clips; that leaves the
    // missing clip as the one thing holding it back.
    source->erase("clip");
    (*source)["loop"] = false;
  };
  GameFixture fx(options);
  ASSERT_TRUE(fx.Start());
  const std::size_t mark = fx.TraceMark();
  fx.Frames(30);
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty());
  EXPECT_EQ(Main(fx).clip, "");
  // An empty main channel is a valid state, not an error to report in each frame.
  EXPECT_TRUE(fx.Errors().empty()) << testing::PrintToString(fx.Errors());
}

TEST(Audio, AClipNamedAfterNoSoundIsReportedAndNeverUsed) {
  GameFixtureOptions options;
  options.clips["Jingle"] = 0.2;
  // The unknown name is reported during start-up, which the fixture must be told to accept.
  options.expectCleanStart = false;
  GameFixture fx(options);
  ASSERT_TRUE(fx.Start());
  const AudioModel& m = *fx.model().audioModel;
  // The seven usual clips plus this one: it is still loaded into the list, but its named flag
  // stays false.
  ASSERT_EQ(m.audios.size(), 8u);
  int unnamed = 0;
  for (const auto& a : m.audios) unnamed += a.named ? 0 : 1;
  EXPECT_EQ(unnamed, 1);
  const auto errors = fx.Errors();
  // Exactly one report, which also makes reading the first element valid.
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("Jingle"), std::string::npos);
}
