/*
 * Checks the menu as the place where the game waits between runs: it swings the ball along an arc,
 * starts runs, and switches the mode and the sound. While the menu's object is active, each frame
 * places the ball and moves the angle on; StartGame switches the menu's controller, model and view
 * off, and EndGame brings them back. Buttons are pressed through their paths in the scene, and the
 * trace shows which broadcasts, relays and sounds followed, counted from a mark taken just before
 * the action.
 */
#include "game/screens/Menu.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIImage.h"
#include "game/audio/Audio.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "tests/game/support/GameFixture.h"

using Enums::EventName;
using game_testing::GameFixture;
using game_testing::GameFixtureOptions;

namespace {

MenuController& Menu(GameFixture& fx) {
  return *fx.controller().canvasController->menuController;
}
MenuModel& MModel(GameFixture& fx) {
  return *fx.model().canvasModel->menuModel;
}
MenuView& MView(GameFixture& fx) {
  return *fx.view().canvasView->menuView;
}
engine::GameObject& Ball(GameFixture& fx) {
  return *fx.view().ballView->gameObject();
}
engine::RigidBody2D& Body(GameFixture& fx) {
  return *Ball(fx).GetComponent<engine::RigidBody2D>();
}

engine::Button& ButtonAt(GameFixture& fx, const std::string& name) {
  engine::Button* b = fx.Get<engine::Button>("App/Views/Canvas/Menu/" + name);
  EXPECT_TRUE(b) << name;
  return *b;
}

std::string SpriteOf(engine::GameObject* obj) {
  auto* image = obj->GetComponent<engine::UIImage>();
  return image && image->sprite ? image->sprite.path() : std::string();
}

// True only when the controller, model and view objects are all switched on. A false result
// therefore means that at least one is off, not that all three are; the start test checks them one
// by one for that reason.
bool MenuShown(GameFixture& fx) {
  return Menu(fx).gameObject()->activeSelf() && MModel(fx).gameObject()->activeSelf() &&
         MView(fx).gameObject()->activeSelf();
}

std::vector<std::string> Broadcasts(const GameFixture& fx, std::size_t since) {
  std::vector<std::string> out;
  for (const auto& b : fx.TraceSince(since, "broadcast")) out.push_back(b.value("name", ""));
  return out;
}

}  // namespace

TEST(Menu, TheFirstFrameMovesTheBallOntoTheArcNearItsRightEnd) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  const engine::Vec3 start = Ball(fx).transform().position();
  const engine::Vec3 circleRight = MView(fx).circleRight->transform().position();
  EXPECT_EQ(start.x, circleRight.x);
  EXPECT_EQ(start.y, circleRight.y);
  EXPECT_EQ(MModel(fx).angle, 0.0f);
  EXPECT_EQ(MModel(fx).coef, 1);

  fx.Frames(1);
  const engine::Vec3 p = Ball(fx).transform().position();
  // The ball is placed at angle 0 first, with x = 0.25 * cos 0 = 0.25 and y = 0.5 * sin 0 - 3 =
  // -3. Only then does the angle grow by 1.5 * dt.
  EXPECT_NEAR(p.x, 0.25f, 1e-5);
  EXPECT_NEAR(p.y, -3.0f, 1e-5);
  const float dt = static_cast<float>(fx.engine().config().fixedDeltaTime);
  EXPECT_FLOAT_EQ(MModel(fx).angle, 1.5f * dt);
  EXPECT_NE(MView(fx).animator->currentState(), "TapLeft") << "the angle is already above 0";
}

TEST(Menu, TheSwingTurnsAtItsEndsWithTheTapHints) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  MenuModel& m = MModel(fx);
  engine::Animator& hints = *MView(fx).animator;
  const float dt = static_cast<float>(fx.engine().config().fixedDeltaTime);
  float lowest = 1e9f, highest = -1e9f;
  int turnsRight = 0, turnsLeft = 0;
  int prevCoef = m.coef;
  // Three and a bit half-swings at 1.5 rad/s over 3.1 rad.
  for (int frame = 0; frame < 450; ++frame) {
    // Read before the frame runs, because the ball is placed with the old angle before the angle
    // moves on. Reading it afterwards would compare the position with an angle one step ahead.
    const float angle = m.angle;
    fx.Frames(1);
    // The ball sits on the arc at the angle the frame started with.
    const engine::Vec3 p = Ball(fx).transform().position();
    EXPECT_NEAR(p.x, 0.25f * std::cos(angle), 1e-4);
    EXPECT_NEAR(p.y, 0.5f * std::sin(angle) - 3.0f, 1e-4);
    lowest = std::min(lowest, m.angle);
    highest = std::max(highest, m.angle);
    if (m.coef != prevCoef) {
      if (m.coef == -1) {
        ++turnsRight;
        EXPECT_GE(m.angle, 3.1f);
        EXPECT_EQ(hints.currentState(), "TapRight");
      } else {
        ++turnsLeft;
        EXPECT_LE(m.angle, 0.0f);
        EXPECT_EQ(hints.currentState(), "TapLeft");
      }
      prevCoef = m.coef;
    }
  }
  // With frames of 1/60 s, 450 of them cover 7.5 s * 1.5 = 11.25 rad. Turns fall near 3.1, 6.2 and
  // 9.3 rad of travel, so the swing turns twice at the left end and once at the right.
  EXPECT_EQ(turnsRight, 2);
  EXPECT_EQ(turnsLeft, 1);
  // The direction changes only after a step has reached or passed an end, so the angle may
  // overshoot either limit by up to 1.5 * dt.
  EXPECT_GE(lowest, -1.5f * dt - 1e-5f);
  EXPECT_LE(highest, 3.1f + 1.5f * dt + 1e-5f);
}

TEST(Menu, ATapHintAlreadyPlayingContinues) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  engine::Animator& hints = *MView(fx).animator;
  hints.Play("TapRight");
  fx.Frames(20);
  const float t = hints.normalizedTime();
  ASSERT_GT(t, 0.0f);
  // 3.2 is past the 3.1 limit while coef is still 1, so the next frame turns the swing and asks
  // for TapRight again. The 20 frames before it gave the animation a time above 0, from which a
  // restart would show as a drop.
  MModel(fx).angle = 3.2f;  // the next frame reaches the left end again
  fx.Frames(1);
  EXPECT_EQ(hints.currentState(), "TapRight");
  EXPECT_GT(hints.normalizedTime(), t) << "not restarted";
}

TEST(Menu, TheSwingHoldsTheBallStillAgainstTapsAndGravity) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  // A press is also a tap; the tap gives the ball gravity and an impulse.
  fx.TapAt(100, 480);
  EXPECT_EQ(Body(fx).velocity().x, 0.0f);
  EXPECT_EQ(Body(fx).velocity().y, 0.0f);
  // A speed the ball picked up anyway is gone after the frame.
  Body(fx).SetVelocity({0, -40});
  fx.Frames(1);
  EXPECT_EQ(Body(fx).velocity().y, 0.0f);
  fx.Frames(300);
  EXPECT_TRUE(Ball(fx).activeInHierarchy()) << "the ball never falls out of the menu's view";
  EXPECT_GE(Ball(fx).transform().position().y, -3.0f - 1e-4);
}

TEST(Menu, TheSwingClearsTheBallsTrail) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  engine::TrailRenderer* trail = Ball(fx).GetComponentInChildren<engine::TrailRenderer>();
  ASSERT_TRUE(trail);
  trail->Record({0, 0, 0}, 0);
  trail->Record({0, 1, 0}, 0);
  ASSERT_FALSE(trail->points().empty());
  Menu(fx).gameObject()->SetActive(false);
  // No frame runs after the points are recorded, so the trail has to be emptied while the menu
  // comes back and not by a later update. Without this, the ball's jump to the arc could leave a
  // streak across the screen.
  Deliver(nullptr, &Menu(fx), 2, EventName::EndGame);
  EXPECT_TRUE(trail->points().empty());
}

TEST(Menu, StartHidesTheMenuAndRelaysTheStart) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  const std::size_t mark = fx.TraceMark();
  ASSERT_TRUE(ButtonAt(fx, "PlayButton").Press());
  EXPECT_FALSE(Menu(fx).gameObject()->activeSelf());
  EXPECT_FALSE(MModel(fx).gameObject()->activeSelf());
  EXPECT_FALSE(MView(fx).gameObject()->activeSelf());
  // The broadcast and the two direct relays are separate trace entries. The relays carry phase 2,
  // the same number the tests pass to Deliver, and the HUD gets its start before the level
  // controller.
  EXPECT_EQ(Broadcasts(fx, mark), std::vector<std::string>{"StartGame"});
  std::vector<std::string> relays;
  for (const auto& d : fx.TraceSince(mark, "deliver"))
    if (d.value("from", "") == "MenuController") {
      relays.push_back(d.value("to", "") + " " + d.value("name", ""));
      EXPECT_EQ(d.value("phase", 0), 2);
    }
  EXPECT_EQ(relays,
            (std::vector<std::string>{"GameUIController StartGame", "LevelController StartGame"}));

  // The swing has stopped: the ball is the run's now.
  const float angle = MModel(fx).angle;
  // A swing that went on during the run would keep pulling the ball back to the arc, so the angle
  // must stay frozen over these frames.
  fx.Frames(10);
  EXPECT_EQ(MModel(fx).angle, angle);
}

TEST(Menu, EndGameBringsTheMenuBack) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  Menu(fx).StartGame();
  ASSERT_FALSE(MenuShown(fx));
  const std::size_t mark = fx.TraceMark();
  // The delivery reaches the controller although StartGame switched its object off; the way back
  // to the menu depends on this.
  Deliver(nullptr, &Menu(fx), 2, EventName::EndGame);
  EXPECT_TRUE(MenuShown(fx));
  std::vector<std::string> relays;
  for (const auto& d : fx.TraceSince(mark, "deliver"))
    if (d.value("from", "") == "MenuController")
      relays.push_back(d.value("to", "") + " " + d.value("name", ""));
  EXPECT_EQ(relays, std::vector<std::string>{"GameUIController GoMenu"});
  // And the swing with it.
  const float angle = MModel(fx).angle;
  fx.Frames(1);
  EXPECT_NE(MModel(fx).angle, angle);
}

TEST(Menu, TheModeButtonSwitchesAtOnceAndChangeAnnouncesLater) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.Frames(1);
  ApplicationModel& m = fx.model();
  engine::GameObject* modeButton = MView(fx).changeMode.get();
  engine::Animator& startGame = *m.startGame->GetComponent<engine::Animator>();
  EXPECT_EQ(SpriteOf(modeButton), "Sprites/ModeInfinity") << "the button offers the other mode";

  std::size_t mark = fx.TraceMark();
  // The press changes the mode, the sprite, the sound and the animation at once. The groups in the
  // HUD wait for the broadcast, which goes out when the animation calls Change in the next frame.
  ASSERT_TRUE(ButtonAt(fx, "ModeButton").Press());
  EXPECT_FALSE(m.LevelMode);
  EXPECT_EQ(SpriteOf(modeButton), "Sprites/ModeLevel");
  EXPECT_EQ(startGame.currentState(), "Change");
  EXPECT_EQ(startGame.normalizedTime(), 0.0f);
  const auto sounds = fx.TraceSince(mark, "audio");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].value("channel", ""), "addition");
  EXPECT_EQ(sounds[0].value("clip", ""), "Play");
  EXPECT_TRUE(Broadcasts(fx, mark).empty()) << "the mode event waits for the animation";

  // The start-game object's animation calls Change, which announces the mode.
  fx.Frames(1);
  EXPECT_EQ(Broadcasts(fx, mark), std::vector<std::string>{"SetInfinityMode"});
  for (const auto& b : fx.TraceSince(mark, "broadcast"))
    EXPECT_EQ(b.value("from", ""), "MenuController");
  EXPECT_TRUE(fx.view().canvasView->gameUIView->InfinityGroup()->activeSelf());
  fx.Frames(60);
  EXPECT_EQ(Broadcasts(fx, mark).size(), 1u) << "announced once";

  // Two taps before Change runs leave the mode as it was; Change announces that mode.
  mark = fx.TraceMark();
  // LevelMode goes from false to true and back to false. Both taps play their sound, but the
  // animation started twice leads to a single Change, so one event goes out, naming the mode in
  // force at that time.
  Menu(fx).ChangeMode();
  Menu(fx).ChangeMode();
  EXPECT_FALSE(m.LevelMode);
  EXPECT_EQ(SpriteOf(modeButton), "Sprites/ModeLevel");
  EXPECT_EQ(fx.TraceSince(mark, "audio").size(), 2u);
  fx.Frames(1);
  EXPECT_EQ(Broadcasts(fx, mark), std::vector<std::string>{"SetInfinityMode"});

  // And back to Level mode.
  mark = fx.TraceMark();
  Menu(fx).ChangeMode();
  EXPECT_TRUE(m.LevelMode);
  EXPECT_EQ(SpriteOf(modeButton), "Sprites/ModeInfinity");
  fx.Frames(1);
  EXPECT_EQ(Broadcasts(fx, mark), std::vector<std::string>{"SetLevelMode"});
}

TEST(Menu, ChangeAnnouncesTheCurrentModeWithoutChangingIt) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  for (bool levelMode : {true, false}) {
    fx.model().LevelMode = levelMode;
    const std::size_t mark = fx.TraceMark();
    // Called directly, with no button press or frame in between: Change reads LevelMode to choose
    // the event and must not flip it, or the model and the announced mode would part.
    Menu(fx).Change();
    EXPECT_EQ(fx.model().LevelMode, levelMode);
    EXPECT_EQ(Broadcasts(fx, mark),
              std::vector<std::string>{levelMode ? "SetLevelMode" : "SetInfinityMode"});
  }
}

TEST(Menu, TheSoundButtonSilencesAndRestoresBothChannels) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  // About a second of music, enough to pass 0.5 s. The time of 0.0 checked further down can then
  // only mean a restart, not a channel that resumed where it stopped.
  fx.Frames(60);
  AudioView& player = *fx.view().audioView;
  engine::AudioSource& main = *player.audioGO;
  engine::GameObject* volume = MView(fx).volumeBut.get();
  ASSERT_GT(main.time(), 0.5);
  EXPECT_EQ(SpriteOf(volume), "Sprites/VolumeOn");

  ASSERT_TRUE(ButtonAt(fx, "Volume").Press());
  EXPECT_FALSE(fx.model().volume);
  EXPECT_FALSE(player.gameObject()->activeSelf());
  EXPECT_TRUE(fx.model().audioModel->mute);
  EXPECT_EQ(SpriteOf(volume), "Sprites/VolumeOff");
  EXPECT_FALSE(main.isPlaying());

  // No music changes while the sound is off; the mode sound is silent.
  std::size_t mark = fx.TraceMark();
  // Ignored while the sound is off, which is why the main channel still holds the Menu clip when
  // the sound returns.
  Deliver(nullptr, fx.controller().audioController, 2, EventName::StartGame);
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty());
  Menu(fx).ChangeMode();
  EXPECT_FALSE(player.audioAddition->isPlaying());
  EXPECT_TRUE(fx.TraceSince(mark, "audio").empty()) << "a silent sound is not traced";
  fx.Frames(1);

  // Sound on restarts whatever the main channel holds, from its beginning.
  Menu(fx).VolumeTrigger();
  EXPECT_TRUE(fx.model().volume);
  EXPECT_TRUE(player.gameObject()->activeSelf());
  EXPECT_FALSE(fx.model().audioModel->mute);
  EXPECT_EQ(SpriteOf(volume), "Sprites/VolumeOn");
  EXPECT_TRUE(main.isPlaying());
  EXPECT_EQ(main.time(), 0.0);
  EXPECT_EQ(main.clip->name(), "Menu");
  mark = fx.TraceMark();
  Deliver(nullptr, fx.controller().audioController, 2, EventName::EndGame);
  EXPECT_EQ(fx.TraceSince(mark, "audio").size(), 1u) << "events count again";
}

TEST(Menu, RateAppOpensNothingHeadless) {
  struct Case {
    const char* address;
    const char* expected;  // the log line's level, or "" for none
  };
  // An empty address is passed over without a log line, a web or appstream address is reported as
  // not opened, and ftp counts as an error.
  for (const Case c :
       {Case{"", ""}, Case{"https://example.org/rate", "info"},
        Case{"appstream:org.tapclimb.TapClimb", "info"}, Case{"ftp://example.org", "error"}}) {
    SCOPED_TRACE(c.address);
    GameFixture fx;
    ASSERT_TRUE(fx.Start());
    // Set after Start, so it replaces whatever the application's setting supplied.
    Menu(fx).rateUrl = c.address;
    const std::size_t mark = fx.TraceMark();
    ASSERT_TRUE(ButtonAt(fx, "RateButton").Press());
    std::vector<std::string> lines;
    // With an empty address every log line is collected, so the press must log nothing at all.
    // Otherwise only lines naming the address count, which keeps unrelated logging out of the
    // total.
    for (const auto& l : fx.TraceSince(mark, "log"))
      if (!*c.address || l.value("text", "").find(c.address) != std::string::npos)
        lines.push_back(l.value("level", "") + ": " + l.value("text", ""));
    if (*c.expected == '\0') {
      EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    } else {
      ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
      // rfind with position 0 can match only at the very start, so this compares the level in
      // front of the colon and not a word inside the message.
      EXPECT_EQ(lines[0].rfind(c.expected, 0), 0u) << lines[0];
      if (std::string(c.expected) == "info") {
        EXPECT_NE(lines[0].find("not opened"), std::string::npos);
      }
    }
  }
}

TEST(Menu, TheRatingAddressComesFromTheApplicationsSetting) {
  GameFixtureOptions options;
  // The setting has to be in the options before the fixture is built from them; after Start the
  // menu holds it in rateUrl.
  options.settings["rate-url"] = "https://example.org/from-flags";
  GameFixture fx(options);
  ASSERT_TRUE(fx.Start());
  EXPECT_EQ(Menu(fx).rateUrl, "https://example.org/from-flags");
}
