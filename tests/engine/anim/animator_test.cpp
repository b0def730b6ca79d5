/*
 * Checks how an Animator plays small JSON controllers: when events fire, how Play and transitions
 * change state, what tracks write to objects, and how bad controller files are reported. Most
 * tests build objects in AnimFixture's world, load a controller by resource path, attach it with
 * Animate and run whole frames of 0.25 s. They then read the state, the pose, the probes' shared
 * journal or the log. Journal entries carry the frame number, so they show when an operation ran
 * as well as which one. The fixture aliases only group the tests by subject.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/anim/AnimTestSupport.h"

using anim_test::AnimFixture;
using anim_test::Probe;
using engine::Animator;
using engine::GameObject;

namespace {

// Writes a number for the JSON built below without its trailing zeros: 0.0625 comes from
// "0.062500", and 1 from "1.000000" by way of "1.". The decimal point protects the zeros of the
// whole part, so 10 stays "10". std::to_string keeps six decimals, so finer values would be
// rounded.
std::string Num(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// Two looping one-second states "A" and "B" and a half-second one-shot "C".
const char* kStates = R"({
  "parameters": {"Flag": true},
  "defaultState": "A",
  "states": [
    {"name": "A", "clip": {"length": 1, "loop": true}},
    {"name": "B", "clip": {"length": 1, "loop": true}},
    {"name": "C", "clip": {"length": 0.5}}
  ]})";

// --- event timing -------------------------------------------------------------

struct TimingCase {
  const char* what;
  // length and eventTime are both in clip time. speed sets how much clip time a frame covers, so
  // it doesn't move the event within the clip.
  double length;
  bool loop;
  double speed;
  double eventTime;
  int frames;
  // A number given twice means that the event fires twice in that frame.
  std::vector<int> firesAt;  // frames, counted from the first animated frame
};

using EventTiming = AnimFixture;

// An event at 0.6 is passed between 0.5 and 0.75, so it fires in frame 2. In a one-second loop,
// frame 3 reaches 1.0, which is both the end of one pass and the start of the next, so end and
// start events share frames 3 and 7; the start event also fires in frame 0. In the 0.125 s loop
// one frame covers two passes, with the event at 0.0625 and 0.1875.
TEST_F(EventTiming, FiresInTheFirstFrameThatReachesItOncePerPass) {
  // Frames of 0.25 s: after frame k the clip time is (k + 1) * 0.25 * speed.
  const TimingCase cases[] = {
      {"middle of a one-shot", 1, false, 1, 0.5, 8, {1}},
      {"between two frames fires in the later one", 1, false, 1, 0.6, 8, {2}},
      {"end of a one-shot fires once and the clip stays there", 1, false, 1, 1.0, 8, {3}},
      {"end of a looping clip, every pass", 1, true, 1, 1.0, 8, {3, 7}},
      {"start of a looping clip, every pass", 1, true, 1, 0.0, 8, {0, 3, 7}},
      {"middle of a looping clip", 1, true, 1, 0.5, 8, {1, 5}},
      {"speed doubles the clip time", 1, true, 2, 0.5, 4, {0, 2}},
      {"a frame spanning two passes fires twice", 0.125, true, 1, 0.0625, 1, {0, 0}},
  };
  h.Frames(1);  // frame numbers below count from the frame after this one
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    GameObject* o = w.CreateObject("o");
    AddProbe(o, "p");
    Animate(o, Load("Timing", std::string(R"({"states": [{"name": "S", "clip": {"length": )") +
                                  Num(c.length) + ", \"loop\": " + (c.loop ? "true" : "false") +
                                  ", \"speed\": " + Num(c.speed) + ", \"events\": [{\"time\": " +
                                  Num(c.eventTime) + ", \"operation\": \"Probe.Hit\"}]}}]}"));
    // Every case loads a different clip under the same path, so the cached controller has to go or
    // the next case would get this one's.
    h.engine->resources().Evict("Animation/Timing");
    // frameCount holds the number of the last frame run, so the object's first animated frame is
    // one later.
    const auto first = static_cast<int>(h.engine->time().frameCount) + 1;
    h.Frames(c.frames);
    std::vector<std::string> expected;
    for (int f : c.firesAt) expected.push_back("p.Hit@" + std::to_string(first + f));
    EXPECT_EQ(journal, expected);
    // The object goes before the next case because its probe writes to the same journal.
    w.Destroy(o);
    h.Frames(1);
  }
}

// All three events fall in the first frame, which covers 0 to 0.25. They are listed out of order:
// "Hit" at 0.1 must come first, and the two at 0.25 keep their order in the file.
TEST_F(EventTiming, EventsOfOneFrameFireInTimeOrderAfterThePoseIsApplied) {
  auto c = Load("Order", R"({"states": [{"name": "S", "clip": {"length": 1,
      "tracks": [{"property": "position", "keys": [[0, 0, 0], [1, 4, 0]]}],
      "events": [{"time": 0.25, "operation": "Custom"}, {"time": 0.1, "operation": "Hit"},
                 {"time": 0.25, "operation": "Other"}]}}]})");
  GameObject* o = w.CreateObject("o");
  Probe* p = AddProbe(o, "p");
  float xAtEvent = -1;
  // The track moves x from 0 to 4 in one second, so the pose at 0.25 has x = 1. An event fired
  // before the pose was applied would see 0, and one that never fired leaves -1.
  p->custom = [&] { xAtEvent = o->transform().localPosition().x; };
  Animate(o, c);
  h.Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.Hit@0", "p.Custom@0", "p.Other@0"}));
  EXPECT_FLOAT_EQ(xAtEvent, 1.0f) << "the event sees the pose of the frame that fired it";
}

// Paths start at the animator's own object. An operation may be given with its component type,
// "Probe.Hit", or alone, "Hit".
TEST_F(EventTiming, EventsCallOperationsOnChildrenByPathAndReportMissingOnes) {
  auto c = Load("Paths", R"({"states": [{"name": "S", "clip": {"length": 1, "events": [
      {"time": 0.25, "path": "Arm/Hand", "operation": "Probe.Hit"},
      {"time": 0.25, "path": "Leg", "operation": "Hit"},
      {"time": 0.25, "operation": "Probe.Nothing"}]}}]})");
  GameObject* o = w.CreateObject("Body");
  GameObject* arm = w.CreateObject("Arm", o);
  AddProbe(w.CreateObject("Hand", arm), "hand");
  // The body has a probe that knows "Hit", so the journal also shows that the event for the
  // missing "Leg" doesn't fall back to the animator's own object.
  AddProbe(o, "body");
  Animate(o, c);
  // The second frame moves on to 0.5, past all the events, and must not fire any of them again.
  h.Frames(2);
  EXPECT_EQ(journal, std::vector<std::string>{"hand.Hit@0"});
  const std::string log = LogText();
  EXPECT_NE(log.find("no child \"Leg\""), std::string::npos) << log;
  EXPECT_NE(log.find("Probe.Nothing"), std::string::npos) << log;
  EXPECT_NE(log.find("Paths"), std::string::npos) << "the message names the controller: " << log;
}

// Events may change the scene under the animator that fires them.
TEST_F(EventTiming, AnEventThatDeactivatesDestroysOrRestartsStopsTheRestOfItsFrame) {
  // Both events are due in the same frame and "Custom" comes first, so whatever it does happens
  // while "Hit" is still waiting. "Hit" must then stay silent.
  auto c = Load("Twice", R"({"defaultState": "A", "states": [
      {"name": "A", "clip": {"length": 1, "events": [{"time": 0.25, "operation": "Custom"},
                                                      {"time": 0.25, "operation": "Hit"}]}},
      {"name": "B", "clip": {"length": 1}}]})");
  struct Case {
    const char* what;
    std::function<void(GameObject*, Animator*)> act;
    bool nextAnimatorRuns;
  };
  const Case cases[] = {
      {"deactivate own object", [](GameObject* o, Animator*) { o->SetActive(false); }, true},
      {"destroy own object", [this](GameObject* o, Animator*) { w.Destroy(o); }, true},
      {"restart in another state", [](GameObject*, Animator* a) { a->Play("B", 0, 0); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    journal.clear();
    GameObject* o = w.CreateObject("o");
    // One of the cases destroys the object during the frame. The handle tells whether it still
    // exists, so the cleanup below doesn't use a dangling pointer.
    const engine::Handle<GameObject> alive(o);
    Probe* p = AddProbe(o, "first");
    Animator* a = Animate(o, c);
    p->custom = [&k, o, a] { k.act(o, a); };
    // A second object with the same controller but no custom action fires both events. Its entries
    // show that what happened to the first animator neither stops nor skips the one after it.
    GameObject* next = w.CreateObject("next");
    AddProbe(next, "second");
    Animate(next, c);
    h.Frames(1);
    const std::string f = std::to_string(h.engine->time().frameCount);
    // "first.Hit" is the entry that must be missing.
    EXPECT_EQ(journal, (std::vector<std::string>{"first.Custom@" + f, "second.Custom@" + f,
                                                 "second.Hit@" + f}));
    if (alive) w.Destroy(alive.get());
    w.Destroy(next);
    h.Frames(1);
  }
}

// --- Play ---------------------------------------------------------------------

using AnimatorPlay = AnimFixture;

// normalizedTime is the clip time divided by the clip's length: two frames of 0.25 s in a
// one-second clip give 0.5.
TEST_F(AnimatorPlay, PlayContinuesTheCurrentStateWhilePlayWithTimeRestarts) {
  GameObject* o = w.CreateObject("o");
  Animator* a = Animate(o, Load("States", kStates));
  EXPECT_EQ(a->currentState(), "A");
  h.Frames(2);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);

  a->Play("A");
  h.Frames(1);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.75f) << "Play(state) lets the playing state continue";

  // The time is read before another frame runs, which shows that the restart happens within the
  // call.
  a->Play("A", 0, 0);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f);
  h.Frames(1);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f) << "Play(state, 0, 0) restarts";

  a->Play("B");
  EXPECT_EQ(a->currentState(), "B");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f) << "another state starts from its beginning";

  // The last argument is the starting point as a share of the clip, here halfway through "A".
  a->Play("A", 0, 0.5f);
  EXPECT_EQ(a->currentState(), "A");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
}

// Six frames are 1.5 s of the one-second loop: one full pass and half of the next. Five frames
// would take the half-second "C" to 2.5, but a one-shot is held at 1 and, with no transition to
// leave by, stays the current state.
TEST_F(AnimatorPlay, NormalizedTimeCountsLoopsAndStopsAtOneForAOneShot) {
  GameObject* o = w.CreateObject("o");
  Animator* a = Animate(o, Load("States", kStates));
  h.Frames(6);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 1.5f);
  a->Play("C");
  h.Frames(5);
  EXPECT_EQ(a->currentState(), "C");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
}

// Both forms of Play are tried. The time going from 0.25 to 0.5 over the next frame shows that
// neither call restarted or stopped "A".
TEST_F(AnimatorPlay, MissingStateIsReportedAndTheCurrentOneKeepsPlaying) {
  GameObject* o = w.CreateObject("Hero");
  Animator* a = Animate(o, Load("States", kStates));
  h.Frames(1);
  a->Play("Nope");
  a->Play("Nope", 0, 0);
  EXPECT_EQ(a->currentState(), "A");
  h.Frames(1);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
  const std::string log = LogText();
  EXPECT_NE(log.find("controller \"States\" has no state \"Nope\""), std::string::npos) << log;
  EXPECT_NE(log.find("Hero"), std::string::npos) << log;
}

// The three frozen frames are not caught up later: the first frame at normal scale adds only its
// own 0.25.
TEST_F(AnimatorPlay, GameTimeScaleZeroFreezesAnimation) {
  GameObject* o = w.CreateObject("o");
  Animator* a = Animate(o, Load("States", kStates));
  h.Frames(1);
  h.engine->time().timeScale = 0;
  h.Frames(3);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f);
  h.engine->time().timeScale = 1;
  h.Frames(1);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
}

// --- parameters and transitions -----------------------------------------------

using AnimatorTransitions = AnimFixture;

// "Idle" leaves at once for "Tapped", but for "Done" only at the end of a pass. "Tapped" goes back
// only at its end and only once Tap is false. "Done" has no way out, so a test that reaches it
// stays there.
const char* kTap = R"({
  "parameters": {"Tap": false, "Finish": false},
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": {"length": 1, "loop": true},
     "transitions": [{"to": "Tapped", "when": {"Tap": true}},
                     {"to": "Done", "when": {"Finish": true}, "atEnd": true}]},
    {"name": "Tapped", "clip": {"length": 0.5},
     "transitions": [{"to": "Idle", "when": {"Tap": false}, "atEnd": true}]},
    {"name": "Done", "clip": {"length": 1}}
  ]})";

TEST_F(AnimatorTransitions, BoolConditionsSwitchAtOnceOrAtTheClipsEnd) {
  GameObject* o = w.CreateObject("o");
  Animator* a = Animate(o, Load("Tap", kTap));
  h.Frames(1);
  EXPECT_EQ(a->currentState(), "Idle");

  a->SetBool("Tap", true);
  EXPECT_TRUE(a->GetBool("Tap"));
  // One frame both takes the transition and plays 0.25 s of the half-second "Tapped", hence 0.5
  // below rather than 0.
  h.Frames(1);
  EXPECT_EQ(a->currentState(), "Tapped") << "an immediate transition is taken in the next frame";
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f) << "and the new state advances in that frame";

  // "Tapped" reaches its end in the first of these frames and waits there, because Tap is still
  // true.
  h.Frames(3);
  EXPECT_EQ(a->currentState(), "Tapped")
      << "an atEnd transition waits for its condition at the end";

  a->SetBool("Tap", false);
  h.Frames(1);
  EXPECT_EQ(a->currentState(), "Idle") << "a one-shot sitting at its end transitions once it holds";

  a->SetBool("Finish", true);
  // "Idle" was entered at time 0 in the frame that left "Tapped", so three frames bring it to 0.75
  // and the fourth to its end, where Finish takes effect.
  h.Frames(3);
  EXPECT_EQ(a->currentState(), "Idle") << "atEnd waits for the end of the looping pass";
  h.Frames(1);
  EXPECT_EQ(a->currentState(), "Done");
}

// The second frame lands exactly on 0.5, the end of the pass and also time 0 of the next one. The
// transition has to win there, or the start event would fire a second time. With no defaultState
// given, the first state listed is the one that plays.
TEST_F(AnimatorTransitions, AnAtEndTransitionLeavesALoopBeforeItsNextPassBegins) {
  auto c = Load("Leave", R"({"parameters": {"Go": true}, "states": [
      {"name": "Loop", "clip": {"length": 0.5, "loop": true, "events": [{"time": 0, "operation": "Hit"}]},
       "transitions": [{"to": "Next", "when": {"Go": true}, "atEnd": true}]},
      {"name": "Next", "clip": {"length": 1}}]})");
  GameObject* o = w.CreateObject("o");
  AddProbe(o, "p");
  Animator* a = Animate(o, c);
  h.Frames(2);
  EXPECT_EQ(a->currentState(), "Next");
  EXPECT_EQ(journal, std::vector<std::string>{"p.Hit@0"})
      << "the start event of a pass that never plays stays silent";
}

// A misspelt name must not create a parameter: reading it back gives false even after it was set
// to true, and the log names both the controller and the parameter.
TEST_F(AnimatorTransitions, UnknownParameterIsReported) {
  GameObject* o = w.CreateObject("o");
  Animator* a = Animate(o, Load("Tap", kTap));
  a->SetBool("Tapp", true);
  EXPECT_FALSE(a->GetBool("Tapp"));
  const std::string log = LogText();
  EXPECT_NE(log.find("controller \"Tap\" has no bool parameter \"Tapp\""), std::string::npos)
      << log;
}

// The parent is switched rather than the object itself, so this also covers an animator that
// becomes inactive through its hierarchy.
TEST_F(AnimatorTransitions, ActivationRestartsTheDefaultStateWithDefaultParameters) {
  GameObject* parent = w.CreateObject("parent");
  GameObject* o = w.CreateObject("o", parent);
  Animator* a = Animate(o, Load("Tap", kTap));
  a->SetBool("Tap", true);
  // Finish has no effect on "Tapped". It is set so that the end of the test can show every
  // parameter going back to its default, not just the one that caused the transition.
  a->SetBool("Finish", true);
  h.Frames(2);
  ASSERT_EQ(a->currentState(), "Tapped");

  parent->SetActive(false);
  const float frozen = a->normalizedTime();
  h.Frames(2);
  EXPECT_FLOAT_EQ(a->normalizedTime(), frozen) << "an inactive animator does not advance";

  parent->SetActive(true);
  // No frame has run since SetActive, so the reset belongs to the activation itself.
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f);
  EXPECT_FALSE(a->GetBool("Tap"));
  EXPECT_FALSE(a->GetBool("Finish"));
}

TEST_F(AnimatorTransitions, SwappingTheControllerEntersItsDefaultState) {
  GameObject* o = w.CreateObject("o");
  Animator* a = Animate(o, Load("Tap", kTap));
  a->SetBool("Tap", true);
  h.Frames(2);
  auto states = Load("States", kStates);
  // The swap takes effect in the call: name, state and parameters are read before the next frame.
  // Flag is true by default only in the new controller.
  a->SetController(states);
  EXPECT_EQ(a->controllerName(), "States");
  EXPECT_EQ(a->currentState(), "A");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f);
  EXPECT_TRUE(a->GetBool("Flag")) << "the new controller's defaults";
  h.Frames(1);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f);

  // Removing the controller leaves empty names rather than the last state. Frames must still run
  // without one, and Play must report it in the log.
  a->SetController(nullptr);
  EXPECT_EQ(a->controllerName(), "");
  EXPECT_EQ(a->currentState(), "");
  h.Frames(1);  // idle, without a controller
  a->Play("A");
  EXPECT_NE(LogText().find("has no controller"), std::string::npos);
}

TEST_F(AnimatorTransitions, SceneFilesNameTheControllerByResourcePath) {
  // This puts the file in the content folder and proves that it parses. The scene then refers to
  // it by the same path without ".json", and the controller's name is the last part of that path.
  Load("Let/Spin", R"({"states": [{"name": "Spin", "clip": {"length": 1, "loop": true,
      "tracks": [{"property": "rotation", "keys": [[0, 0], [1, 360]]}]}}]})");
  ASSERT_TRUE(h.LoadScene("Spinning", R"({"objects": [{"name": "Wheel", "components": [
      {"type": "Animator", "controller": "Animation/Let/Spin"}]}]})"));
  GameObject* wheel = w.Find("Wheel");
  ASSERT_TRUE(wheel);
  auto* a = wheel->GetComponent<Animator>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->controllerName(), "Spin");
  EXPECT_EQ(a->currentState(), "Spin");
  h.Frames(1);
  // A quarter of the turn from 0 to 360 degrees. The tolerance allows for the angle being worked
  // out from the stored rotation.
  EXPECT_NEAR(wheel->transform().localRotation().EulerZ(), 90.0f, 1e-3);
}

// --- tracks -------------------------------------------------------------------

using AnimatorTracks = AnimFixture;

// The clip lasts 1.5 s while its last keys are at 1, so later frames show the last values being
// held, both while the clip still plays and after it has ended.
TEST_F(AnimatorTracks, KeysInterpolateLinearlyAndHoldBeyondTheirEnds) {
  auto c = Load("Tracks", R"({"states": [{"name": "S", "clip": {"length": 1.5, "tracks": [
      {"path": "Arm", "property": "position", "keys": [[0, 0, 0], [1, 2, 4]]},
      {"property": "color", "keys": [[0, 1, 0, 0, 1], [1, 0, 0, 1, 0]]},
      {"property": "fillAmount", "keys": [[0.5, 0], [1, 1]]},
      {"path": "Arm", "property": "localScale", "keys": [[0, 1, 1, 1], [1, 3, 5, 7]]},
      {"path": "Arm", "property": "rotation", "keys": [[0, 0], [1, 90]]},
      {"path": "Arm/Light", "property": "active", "keys": [[0, true], [0.5, false], [1, 1]]}]}}]})");
  GameObject* o = w.CreateObject("o");
  GameObject* arm = w.CreateObject("Arm", o);
  // The position keys give x and y only. The two nines must be overwritten, while z = 3 must
  // survive every frame.
  arm->transform().SetLocalPosition({9, 9, 3});
  GameObject* light = w.CreateObject("Light", arm);
  Probe* p = AddProbe(o, "p");
  Animate(o, c);

  // Each row holds the values after that many frames. After three, at 0.75 s, x is 1.5 of 2, and
  // fillAmount is halfway between its keys at 0.5 and 1. active doesn't blend: it turns false at
  // 0.5 and true again at 1, where the number 1 stands for true.
  struct Expect {
    int frames;  // total so far
    engine::Vec3 position;
    engine::Color color;
    float fill;
    engine::Vec3 scale;
    float degrees;
    bool lightOn;
  };
  const Expect table[] = {
      {1, {0.5f, 1, 3}, {0.75f, 0, 0.25f, 0.75f}, 0, {1.5f, 2, 2.5f}, 22.5f, true},
      {2, {1, 2, 3}, {0.5f, 0, 0.5f, 0.5f}, 0, {2, 3, 4}, 45, false},
      {3, {1.5f, 3, 3}, {0.25f, 0, 0.75f, 0.25f}, 0.5f, {2.5f, 4, 5.5f}, 67.5f, false},
      {4, {2, 4, 3}, {0, 0, 1, 0}, 1, {3, 5, 7}, 90, true},
      {10, {2, 4, 3}, {0, 0, 1, 0}, 1, {3, 5, 7}, 90, true},
  };
  int done = 0;
  for (const Expect& e : table) {
    // The rows give totals, so only the difference is run: from 4 to 10 is six more frames.
    h.Frames(e.frames - done);
    done = e.frames;
    SCOPED_TRACE("after frame " + std::to_string(e.frames));
    const engine::Vec3 pos = arm->transform().localPosition();
    EXPECT_FLOAT_EQ(pos.x, e.position.x);
    EXPECT_FLOAT_EQ(pos.y, e.position.y);
    EXPECT_FLOAT_EQ(pos.z, e.position.z) << "two-value keys leave z alone";
    EXPECT_FLOAT_EQ(p->color.r, e.color.r);
    EXPECT_FLOAT_EQ(p->color.b, e.color.b);
    EXPECT_FLOAT_EQ(p->color.a, e.color.a);
    EXPECT_FLOAT_EQ(p->fill, e.fill) << "before its first key a track holds the first value";
    const engine::Vec3 s = arm->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, e.scale.x);
    EXPECT_FLOAT_EQ(s.y, e.scale.y);
    EXPECT_FLOAT_EQ(s.z, e.scale.z);
    EXPECT_NEAR(arm->transform().localRotation().EulerZ(), e.degrees, 1e-3);
    EXPECT_EQ(light->activeSelf(), e.lightOn) << "active steps from key to key";
  }
}

// A sample that starts from the last one's key gives what a search from the
// first key gives, whichever way time went since (a loop wraps, a state restarts).
TEST(AnimationTrackSample, FromTheLastKeyGivesTheSameValueAsFromTheStart) {
  engine::AnimationTrack track;
  track.width = 1;
  // Each value is ten times its time. Two keys share the time 0.2, so the search also has to cope
  // with equal times.
  for (float t : {0.0f, 0.1f, 0.2f, 0.2f, 0.5f, 1.0f, 2.4f}) track.keys.push_back({t, {t * 10}});
  std::uint32_t hint = 0;
  // The times go forwards, jump back, repeat, land exactly on keys, and lie before the first key
  // and after the last. The hint left by one sample is the starting point of the next.
  const float times[] = {0.05f, 0.1f, 0.15f, 0.2f,  0.3f, 2.3f,  0.01f, 0.6f,
                         0.6f,  2.4f, 3.0f,  -1.0f, 0.2f, 0.19f, 1.0f};
  for (float t : times) {
    SCOPED_TRACE("time " + Num(t));
    EXPECT_EQ(track.Sample(t, hint), track.Sample(t));
    EXPECT_LE(hint, track.keys.size());
  }
  // A hint is only a place to start and may be wrong: 3 lies beyond the key wanted for 0.15, 7
  // equals the number of keys, and 99 is far outside them. Each must give the right value without
  // being used as an index unchecked.
  for (std::uint32_t stale : {0u, 3u, 7u, 99u}) {
    hint = stale;
    EXPECT_EQ(track.Sample(0.15f, hint), track.Sample(0.15f)) << "hint " << stale;
  }
}

// Both components on "Label" accept "color", and the probe was added first. Only the ProbeText
// type makes textColor pass over the probe.
TEST_F(AnimatorTracks, TextColorPrefersTheTextComponentAndUnacceptedPropertiesAreReported) {
  auto c = Load("Texts", R"({"states": [{"name": "S", "clip": {"length": 1, "tracks": [
      {"path": "Label", "property": "textColor", "keys": [[0, 0, 1, 0]]},
      {"path": "Label", "property": "color", "keys": [[0, 1, 0, 0]]},
      {"path": "Empty", "property": "fillAmount", "keys": [[0, 1]]}]}}]})");
  GameObject* o = w.CreateObject("o");
  GameObject* label = w.CreateObject("Label", o);
  Probe* image = AddProbe(label, "image");
  auto* text = label->AddComponent<anim_test::ProbeText>();
  // This child exists but has nothing that takes fillAmount, which is a different failure from a
  // path that leads nowhere.
  w.CreateObject("Empty", o);
  Animate(o, c);
  h.Frames(3);
  EXPECT_EQ(text->color, (engine::Color{0, 1, 0, 1})) << "three-value colours are opaque";
  EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}))
      << "color goes to the first component that takes it";
  const std::string log = LogText();
  // The second search starts just after the first hit, so it finds a repeat if any of the three
  // frames reported the property again.
  const auto at = log.find("takes the animated property \"fillAmount\"");
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("takes the animated property \"fillAmount\"", at + 1), std::string::npos)
      << "reported once, not every frame";
}

// The source is halfway through "B" when it is copied. The copy keeps the controller but not the
// playback, and this holds before it has run a frame.
TEST_F(AnimatorTracks, ATemplateCopyStartsFreshInItsDefaultState) {
  auto c = Load("States", kStates);
  GameObject* src = w.CreateObject("src");
  Animator* a = Animate(src, c);
  a->Play("B");
  h.Frames(2);
  GameObject* copy = w.Instantiate(*src);
  Animator* b = copy->GetComponent<Animator>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->controllerName(), "States");
  EXPECT_EQ(b->currentState(), "A");
  EXPECT_FLOAT_EQ(b->normalizedTime(), 0.0f);
}

// --- controller files ---------------------------------------------------------

TEST(AnimatorControllerFile, MalformedControllersNameTheFileAndThePlace) {
  struct Case {
    const char* what;
    std::string json;
    // The error must contain each of these pieces, so a message can be reworded as long as it
    // still gives the place and the reason. Places count from zero and add the state's name, as in
    // states[0] "A".clip.length.
    std::vector<std::string> mentions;
  };
  const std::string state = R"({"name": "A", "clip": {"length": 1}})";
  // {"state": []} lacks "states" as well, but the error must name the unknown field, because that
  // points to the misspelling.
  const Case cases[] = {
      {"not JSON", "{\"states\": [\n  {]", {"bad.json: line 2", "not valid JSON"}},
      {"no states", R"({"defaultState": "A"})", {"bad.json: states", "non-empty array"}},
      {"unknown top-level field", R"({"state": []})", {"bad.json: state:", "unknown field"}},
      {"duplicate state",
       "{\"states\": [" + state + "," + state + "]}",
       {"states[1].name", "duplicate state \"A\""}},
      {"missing default state",
       "{\"defaultState\": \"Z\", \"states\": [" + state + "]}",
       {"defaultState", "no state named \"Z\""}},
      {"clip without length",
       R"({"states": [{"name": "A", "clip": {"loop": true}}]})",
       {"states[0] \"A\".clip.length", "missing"}},
      {"misspelt clip field",
       R"({"states": [{"name": "A", "clip": {"length": 1, "lop": true}}]})",
       {"states[0] \"A\".clip.lop", "unknown field"}},
      {"looping clip of no length",
       R"({"states": [{"name": "A", "clip": {"length": 0, "loop": true}}]})",
       {"clip.length", "looping clip needs a length above 0"}},
      {"unknown property",
       R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "size", "keys": [[0, 1]]}]}}]})",
       {"clip.tracks[0].property", "unknown property \"size\"", "localScale"}},
      {"key of the wrong width",
       R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "position", "keys": [[0, 1, 2], [1, 5]]}]}}]})",
       {"clip.tracks[0].keys[1]", "got 1 values"}},
      {"keys out of order",
       R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "rotation", "keys": [[0.5, 1], [0.2, 5]]}]}}]})",
       {"keys[1][0]", "time order"}},
      {"non-numeric value",
       R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "fillAmount", "keys": [[0, "x"]]}]}}]})",
       {"keys[0][1]", "expected a number"}},
      {"event beyond the clip",
       R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 2, "operation": "Go"}]}}]})",
       {"clip.events[0].time", "never fire"}},
      {"event without operation",
       R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 0.5}]}}]})",
       {"clip.events[0].operation"}},
      {"transition to a missing state",
       R"({"states": [{"name": "A", "transitions": [{"to": "Z", "atEnd": true}]}]})",
       {"states[0] \"A\".transitions[0].to", "no state named \"Z\""}},
      {"condition on a missing parameter",
       R"({"states": [{"name": "A", "transitions": [{"to": "A", "when": {"Go": true}}]}]})",
       {"transitions[0].when.Go", "no bool parameter"}},
      {"unconditional immediate transition",
       R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})",
       {"transitions[0]", "atEnd"}},
      {"parameter default not a bool",
       R"({"parameters": {"Go": 1}, "states": [{"name": "A"}]})",
       {"parameters.Go", "true or false"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // The file name is only a label for messages here: Parse gets the text directly and no such
    // file is needed.
    EXPECT_FALSE(engine::AnimatorController::Parse(c.json, "bad.json", error));
    // rfind from position 0 can match only at the start, so this requires the message to begin
    // with the file name.
    EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
  }
}

TEST(AnimatorControllerFile, MissingAndMalformedFilesThroughTheLoader) {
  testing_support::HeadlessEngine h;
  // Valid JSON with a number where the state's name belongs, so the failure comes from checking
  // the fields, not from reading the JSON.
  h.AddContent("Animation/Broken.json", R"({"states": [{"name": 3}]})");
  std::string error;
  EXPECT_FALSE(h.engine->resources().Load<engine::AnimatorController>("Animation/Broken", &error));
  EXPECT_NE(error.find("Broken.json: states[0].name"), std::string::npos) << error;
  EXPECT_FALSE(h.engine->resources().Load<engine::AnimatorController>("Animation/Missing", &error));
  EXPECT_NE(error.find("Missing.json"), std::string::npos) << error;
  // Reads the file without the resource loader, so the message about opening it comes from the
  // controller's own code.
  EXPECT_FALSE(engine::AnimatorController::LoadFromFile(h.content.path() / "Nope.json", error));
  EXPECT_NE(error.find("Nope.json: cannot open"), std::string::npos) << error;
}

}  // namespace
