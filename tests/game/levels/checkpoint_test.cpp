// The checkpoint marker and the best-score marker of Infinity mode.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/render/TextMesh.h"
#include "tests/game/levels/LevelRig.h"

using levels_testing::LevelRig;

namespace {

// The rig's checkpoint view with its start-up done.
void StartUp(LevelRig& rig, std::int32_t bestScore) {
  rig.Load();
  // The best score goes into the save before the controller's Initialize, which places the
  // best-score marker from it: with 42 the marker already stands at y 43 before any event is sent.
  rig.save().saveObject.bestScore = bestScore;
  // This call fills the view's point, bestScore, animator and textMesh. The three helpers below
  // dereference those handles, so a test must run StartUp before it uses them.
  rig.checkPointView().Initialize();
  rig.checkPoints().Initialize();
}

engine::GameObject& Point(LevelRig& rig) {
  return *rig.checkPointView().point;
}
engine::GameObject& BestMarker(LevelRig& rig) {
  return *rig.checkPointView().bestScore;
}
std::string Label(LevelRig& rig) {
  return rig.checkPointView().textMesh->text;
}

}  // namespace

TEST(CheckPointView, FindsItsPartsAndTheFirstTextMeshDepthFirst) {
  LevelRig rig;
  rig.Load();
  rig.checkPointView().Initialize();
  CheckPointView& v = rig.checkPointView();
  EXPECT_EQ(v.point.get(), rig.world().Find("Point"));
  EXPECT_EQ(v.bestScore.get(), rig.world().Find("BestScore"));
  EXPECT_EQ(v.animator.get(), v.gameObject()->GetComponent<engine::Animator>());
  ASSERT_TRUE(v.textMesh);
  EXPECT_EQ(v.textMesh->gameObject()->name(), "Label");  // under "Point", before "BestScore/Text"
}

// The point moves to the score plus 40, and the label shows that new height: 10 gives 50 and 60
// gives 100. The neighbours 9, 11 and 59 leave it at its scene height of 7 with label "0", so a
// check such as "score at least 10" in place of an exact match would fail here.
TEST(CheckPointMarker, MovesFortyAboveTheScoreAtTenSixtyAndOneHundredTen) {
  struct Case {
    int score;
    float y;            // of "Point" afterwards
    const char* label;  // afterwards
  } cases[] = {{10, 50, "50"}, {60, 100, "100"}, {110, 150, "150"},
               {9, 7, "0"},    {11, 7, "0"},     {59, 7, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    LevelRig rig;
    StartUp(rig, 0);
    rig.Infinity(c.score);
    rig.Frames(1);
    EXPECT_EQ(Point(rig).transform().position(), (engine::Vec3{0, c.y, 0}));
    EXPECT_EQ(Label(rig), c.label);
  }
}

TEST(CheckPointMarker, DoesNothingInLevelMode) {
  LevelRig rig;
  StartUp(rig, 0);
  // The score is written straight to the model, without rig.Infinity, so the mode stays level. In
  // Infinity mode the same 10 would move the point to 50.
  rig.appModel().score = 10;
  rig.Frames(1);
  EXPECT_EQ(Point(rig).transform().position().y, 7);
  EXPECT_EQ(Label(rig), "0");
}

TEST(CheckPointMarker, KeepsItsPlaceUntilTheScoreNextPassesACheckpoint) {
  LevelRig rig;
  StartUp(rig, 0);
  rig.Infinity(60);
  rig.Frames(1);
  // 75 is past the checkpoint at 60 but short of the one at 110, so nothing should move.
  rig.Infinity(75);
  rig.Frames(1);
  rig.Infinity(0);  // a new run
  rig.Frames(1);
  // Going back to score 0 does not return the point to 7; it waits at 100 until another checkpoint
  // score comes.
  EXPECT_EQ(Point(rig).transform().position().y, 100);
  EXPECT_EQ(Label(rig), "100");
}

TEST(BestScoreMarker, SitsOneAboveTheBestScoreFromStartUp) {
  struct Case {
    int bestScore;
    float y;
  } cases[] = {{42, 43}, {1, 2}, {0, 7}};  // 0: never moved (scene places it at 7)
  for (const Case& c : cases) {
    SCOPED_TRACE("best score " + std::to_string(c.bestScore));
    LevelRig rig;
    StartUp(rig, c.bestScore);
    EXPECT_EQ(BestMarker(rig).transform().position(), (engine::Vec3{0, c.y, 0}));
    EXPECT_FALSE(rig.checkPointView().gameObject()->activeSelf());
    // StartGame computes the height from the save again instead of adding to the current one, so
    // 42 still gives 43 and not 44.
    rig.checkPoints().OnNotification(Enums::EventName::StartGame, nullptr, {});
    EXPECT_EQ(BestMarker(rig).transform().position(), (engine::Vec3{0, c.y, 0}));
  }
}

TEST(BestScoreMarker, StartGamePlacesTheMarkerAnewAndHidesTheCelebration) {
  LevelRig rig;
  StartUp(rig, 42);
  engine::Animator& anim = *rig.checkPointView().animator;
  rig.checkPoints().OnNotification(Enums::EventName::NewBestScore, nullptr, {});
  EXPECT_TRUE(anim.GetBool("NewBest"));

  // Changing the save alone moves nothing; the marker goes from 43 to 58 when StartGame reads the
  // new value.
  rig.save().saveObject.bestScore = 57;  // raised at the end of the last run
  rig.checkPoints().OnNotification(Enums::EventName::StartGame, nullptr, {});
  EXPECT_EQ(BestMarker(rig).transform().position().y, 58);
  EXPECT_FALSE(anim.GetBool("NewBest"));
  engine::GameObject& m = BestMarker(rig);
  // The line and the text are back at their normal scales, while the two celebration parts are
  // hidden by a zero x and y scale rather than by being deactivated.
  EXPECT_EQ(m.FindChild("HighLine")->transform().localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_EQ(m.FindChild("Text")->transform().localScale(), (engine::Vec3{0.1f, 0.1f, 1}));
  EXPECT_EQ(m.FindChild("AweSome")->transform().localScale(), (engine::Vec3{0, 0, 1}));
  EXPECT_EQ(m.FindChild("NewBest")->transform().localScale(), (engine::Vec3{0, 0, 1}));
}

TEST(BestScoreMarker, TheModeSwitchesShowAndHideTheMarkers) {
  LevelRig rig;
  StartUp(rig, 0);
  engine::GameObject* view = rig.checkPointView().gameObject();
  rig.checkPoints().OnNotification(Enums::EventName::SetInfinityMode, nullptr, {});
  EXPECT_TRUE(view->activeSelf());
  rig.checkPoints().OnNotification(Enums::EventName::SetLevelMode, nullptr, {});
  EXPECT_FALSE(view->activeSelf());
}
