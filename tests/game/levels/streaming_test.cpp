// Streaming obstacles into the play field above the view and out of it below.

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/game/levels/LevelRig.h"

using levels_testing::Child;
using levels_testing::LevelRig;
using levels_testing::Record;

namespace {

// Template 1: plain obstacles, a side spike, a coloured one, a moving one.
enum Index { kPlain = 0, kSpike = 1, kColoured = 2, kMover = 3 };

// The order of this list must match Index, because a record picks its template child by number. A
// child inserted in the middle would make the tests spawn the wrong kind of obstacle.
void WriteTemplate(LevelRig& rig) {
  rig.WriteLevel(1, {{.name = "Plain", .y = 10},
                     {.name = "Spike", .y = 10, .tag = "SideSpike"},
                     {.name = "Coloured", .y = 10, .parts = 2},
                     {.name = "Mover", .y = 10, .moving = true}});
}

// Returns the front of lets, which is the copy spawned first, whatever its height. It is null
// while nothing has been spawned, so callers check the size or the pointer before using it.
engine::GameObject* Lowest(LevelRig& rig) {
  return rig.model().lets.empty() ? nullptr : rig.model().lets.front().get();
}

}  // namespace

// The bound is inclusive: with the camera at 0 it lies at 0 + 5 + 3 = 8, so a record at 8.0 spawns
// and one at 8.01 waits. A record that spawns leaves levelLetsData and its copy enters lets, so
// the two sizes checked here always add up to one.
TEST(LevelStreaming, SpawnsAStaticRecordOnceItIsWithinThreeUnitsAboveTheView) {
  struct Case {
    float y;
    bool spawned;
  } cases[] = {{7.99f, true}, {8.0f, true}, {8.01f, false}};  // camY 0 + screen.y 5 + 3
  for (const Case& c : cases) {
    SCOPED_TRACE("record at " + std::to_string(c.y));
    LevelRig rig;
    WriteTemplate(rig);
    rig.Load();
    rig.model().levelLetsData = {Record(1.5f, c.y, 1, kPlain, 0.25f)};
    rig.Frames(1);
    ASSERT_EQ(rig.model().lets.size(), c.spawned ? 1u : 0u);
    EXPECT_EQ(rig.model().levelLetsData.size(), c.spawned ? 0u : 1u);
    // A waiting record has no copy, so the checks below would dereference null.
    if (!c.spawned) continue;
    engine::GameObject* copy = Lowest(rig);
    EXPECT_EQ(copy->transform().position(), (engine::Vec3{1.5f, c.y, 0.25f}));
    EXPECT_EQ(copy->parent(), &rig.levelView());
    EXPECT_EQ(copy->name(), "Plain");
  }
}

// A record at 30 needs the camera at 30 - 5 - 3 = 22. At 21.99 the bound is 29.99 and the record
// still waits, so the bound is worked out again from the camera in each frame and not just once at
// load.
TEST(LevelStreaming, TheBoundFollowsTheCamera) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.model().levelLetsData = {Record(0, 30, 1, kPlain)};
  rig.SetCameraY(21.99f);
  rig.Frames(1);
  EXPECT_TRUE(rig.model().lets.empty());
  rig.SetCameraY(22);
  rig.Frames(1);
  EXPECT_EQ(rig.model().lets.size(), 1u);
  // The streamer keeps the camera position it worked with, and this must be the one of the latest
  // frame.
  EXPECT_EQ(rig.streamer().cameraTransform.y, 22);
}

// All four records are in range from the start, so only the limit per frame can hold any back. The
// two lists have separate limits: the first frame takes one record from each, and the second frame
// empties both.
TEST(LevelStreaming, SpawnsAtMostOneStaticAndOneMovingObstaclePerFrame) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.model().levelLetsData = {Record(-1, 2, 1, kPlain), Record(1, 3, 1, kPlain)};
  DataMovement a, b;
  a.pos = {0, 1};
  a.levelNum = 1;
  a.index = kMover;
  b = a;
  b.pos = {0, 2};
  rig.model().movementLets = {a, b};

  rig.Frames(1);
  EXPECT_EQ(rig.model().lets.size(), 1u);
  EXPECT_EQ(rig.model().levelLetsData.size(), 1u);
  EXPECT_EQ(rig.model().movementLets.size(), 1u);
  rig.Frames(1);
  EXPECT_EQ(rig.model().lets.size(), 2u);
  EXPECT_TRUE(rig.model().levelLetsData.empty());
  EXPECT_TRUE(rig.model().movementLets.empty());
  // Moving obstacles look after themselves and are not listed.
  EXPECT_EQ(rig.world().FindObjectsOfType<Movement>().size(), 2u);
}

// Moving records are measured from the ball and not from the view: 10 + 3 = 13 is the last height
// that spawns. The camera stands at 10 as well, where the bound for static records would be 10 + 5
// + 3 = 18, so the record at 13.01 would spawn if the wrong bound were used.
TEST(LevelStreaming, SpawnsAMovingRecordOnceItIsWithinThreeUnitsAboveTheBall) {
  struct Case {
    float y;
    bool spawned;
  } cases[] = {{13.0f, true}, {13.01f, false}};  // ball at 10
  for (const Case& c : cases) {
    SCOPED_TRACE("record at " + std::to_string(c.y));
    LevelRig rig;
    WriteTemplate(rig);
    rig.Load();
    rig.SetBallY(10);
    rig.SetCameraY(10);
    DataMovement m;
    m.pos = {0.5f, c.y};
    m.levelNum = 1;
    m.index = kMover;
    rig.model().movementLets = {m};
    rig.Frames(1);
    auto movers = rig.world().FindObjectsOfType<Movement>();
    ASSERT_EQ(movers.size(), c.spawned ? 1u : 0u);
    EXPECT_EQ(rig.model().movementLets.size(), c.spawned ? 0u : 1u);
    EXPECT_TRUE(rig.model().lets.empty());
    if (!c.spawned) continue;
    // The position of a DataMovement has only x and y, so the copy is placed at depth 0.
    EXPECT_EQ(movers[0]->transform().position(), (engine::Vec3{0.5f, c.y, 0}));
    EXPECT_EQ(movers[0]->gameObject()->parent(), &rig.levelView());
  }
}

// The lower edge mirrors the upper one and is inclusive too: 0 - 5 - 3 = -8, so a copy at exactly
// -8 goes and one at -7.99 stays.
TEST(LevelStreaming, RecyclesTheOldestObstacleOnceItIsThreeUnitsBelowTheView) {
  struct Case {
    float y;
    bool destroyed;
  } cases[] = {{-8.0f, true}, {-7.99f, false}};  // camY 0 - screen.y 5 - 3
  for (const Case& c : cases) {
    SCOPED_TRACE("obstacle at " + std::to_string(c.y));
    LevelRig rig;
    WriteTemplate(rig);
    rig.Load();
    // The record spawns in the middle of the view and the copy is then moved by hand, so the test
    // does not depend on how a record that starts below the view is treated.
    rig.model().levelLetsData = {Record(0, 0, 1, kPlain)};
    rig.Frames(1);
    // A handle turns false when its object is destroyed, so it can still be asked after the frame
    // that may remove the copy. A raw pointer would dangle there.
    engine::Handle<engine::GameObject> first = Lowest(rig);
    ASSERT_TRUE(first);
    first->transform().SetPosition({0, c.y, 0});
    rig.Frames(1);
    EXPECT_EQ(static_cast<bool>(first), !c.destroyed);
    EXPECT_EQ(rig.model().lets.size(), c.destroyed ? 0u : 1u);
  }
}

// Only the front of lets is tested against the lower edge. A copy further back waits for those
// before it, even when it is already far below the view, and each frame removes one copy at most.
TEST(LevelStreaming, RecyclingLooksOnlyAtTheOldestAndRemovesOnePerFrame) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.model().levelLetsData = {Record(0, 0, 1, kPlain), Record(0, 1, 1, kPlain),
                               Record(0, 2, 1, kPlain)};
  // Three records need three frames, since a frame spawns one static obstacle at most.
  rig.Frames(3);
  ASSERT_EQ(rig.model().lets.size(), 3u);
  // The handles are copied out because lets shrinks as copies are recycled, after which its
  // positions no longer match the order of spawning.
  std::vector<engine::Handle<engine::GameObject>> spawned(rig.model().lets.begin(),
                                                          rig.model().lets.end());

  // The oldest is still in view: the two below it wait.
  spawned[1]->transform().SetPosition({0, -20, 0});
  // Both are now at -20, well past the edge at -8, yet they must survive the next frame because
  // the front copy is still at height 0.
  spawned[2]->transform().SetPosition({0, -20, 0});
  rig.Frames(1);
  EXPECT_EQ(rig.model().lets.size(), 3u);

  // With the front copy below the edge as well, the queue moves: this frame removes the first
  // copy, which makes the second one the front, and the next frame removes that. The third is
  // still there after both frames.
  spawned[0]->transform().SetPosition({0, -20, 0});
  rig.Frames(1);
  EXPECT_FALSE(spawned[0]);
  EXPECT_TRUE(spawned[1]);
  rig.Frames(1);
  EXPECT_FALSE(spawned[1]);
  EXPECT_TRUE(spawned[2]);
  EXPECT_EQ(rig.model().lets.size(), 1u);
}

// The side follows from the sign of the record's x, and its distance from the middle is dropped:
// 0.1 and 2.5 both end at 3, turned by 180 degrees, while -2 ends at -3 unturned. Zero counts as
// left. The height is kept, and the record's depth of 0.5 becomes 0.
TEST(LevelStreaming, PutsSideSpikesOnTheScreenEdgeOfTheirSide) {
  struct Case {
    float x;
    float edge;
    float angle;
  } cases[] = {{0, -3, 0}, {0.1f, 3, 180}, {-2, -3, 0}, {2.5f, 3, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE("spike at x " + std::to_string(c.x));
    LevelRig rig;
    WriteTemplate(rig);
    rig.Load();
    rig.model().levelLetsData = {Record(c.x, 4, 1, kSpike, 0.5f)};
    rig.Frames(1);
    engine::GameObject* copy = Lowest(rig);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), (engine::Vec3{c.edge, 4, 0}));
    // A half turn can be read back as 180 or as -180, which are the same rotation, so only the
    // size of the angle is compared.
    EXPECT_NEAR(std::abs(copy->transform().rotation().EulerZ()), c.angle, 1e-3);
  }
}

// A record at exactly the best score of 37 is moved by one unit on each axis, from (0.5, 37, 0) to
// (1.5, 38, 1). The row at 37.5 shows that merely being close to the score changes nothing.
TEST(LevelStreaming, NudgesAnObstacleThatSitsExactlyOnTheBestScore) {
  struct Case {
    float y;
    engine::Vec3 expected;
  } cases[] = {{37.0f, {1.5f, 38, 1}}, {37.5f, {0.5f, 37.5f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("obstacle at " + std::to_string(c.y));
    LevelRig rig;
    WriteTemplate(rig);
    rig.Load();
    rig.save().saveObject.bestScore = 37;
    // With the camera at 35 the spawn bound is 43 and the recycling edge 27, so both rows spawn at
    // once and stay.
    rig.SetCameraY(35);
    rig.model().levelLetsData = {Record(0.5f, c.y, 1, kPlain)};
    rig.Frames(1);
    ASSERT_NE(Lowest(rig), nullptr);
    EXPECT_EQ(Lowest(rig)->transform().position(), c.expected);
  }
}

namespace {

// The colour of every direct child of a copy with a sprite renderer.
std::vector<engine::Color> PartColours(engine::GameObject* copy) {
  // The list follows the order of the children and leaves out those without a renderer, so
  // comparing it with an expected list checks the number of coloured parts as well as their
  // colours.
  std::vector<engine::Color> out;
  for (engine::GameObject* c : copy->children())
    if (auto* sr = c->GetComponent<engine::SpriteRenderer>()) out.push_back(sr->color());
  return out;
}

// This is the colour the parts have before any recolouring, so finding it on a copy means that the
// copy was left alone.
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const engine::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

}  // namespace

// The index moves on before the colour is taken. It starts at 0, so the first copy gets colour 1,
// green, then come blue at 2, red after wrapping to 0, and green again. After four copies the
// index therefore stands at 1. Both parts of one copy share a colour, so the index advances per
// copy and not per part.
TEST(LevelStreaming, RecoloursInfinityCopiesThroughTheColourCycle) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.Infinity(0);
  for (int i = 0; i < 4; ++i)
    rig.model().levelLetsData.push_back(Record(0, static_cast<float>(i), 1, kColoured));
  rig.Frames(4);
  ASSERT_EQ(rig.model().lets.size(), 4u);
  const engine::Color expected[] = {kGreen, kBlue, kRed, kGreen};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(PartColours(rig.model().lets[static_cast<std::size_t>(i)].get()),
              (std::vector<engine::Color>{expected[i], expected[i]}))
        << "copy " << i;
  EXPECT_EQ(rig.model().index, 1);
}

// Each of the three copies spawns under a different condition: Level mode, Infinity at score 4 and
// Infinity at score 5. The last one gets green, the first colour of the cycle, so the two copies
// that were skipped did not advance the index either.
TEST(LevelStreaming, RecoloursOnlyInInfinityModeAtScoresThatAreMultiplesOfFive) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.model().levelLetsData = {Record(0, 0, 1, kColoured), Record(0, 1, 1, kColoured),
                               Record(0, 2, 1, kColoured)};
  rig.Frames(1);  // Level mode, score 0
  rig.Infinity(4);
  rig.Frames(1);
  rig.Infinity(5);
  rig.Frames(1);
  ASSERT_EQ(rig.model().lets.size(), 3u);
  EXPECT_EQ(PartColours(rig.model().lets[0].get()), (std::vector<engine::Color>{kGrey, kGrey}));
  EXPECT_EQ(PartColours(rig.model().lets[1].get()), (std::vector<engine::Color>{kGrey, kGrey}));
  EXPECT_EQ(PartColours(rig.model().lets[2].get()), (std::vector<engine::Color>{kGreen, kGreen}));
}

// Recolouring goes exactly one level down: the copy's own renderer and that of the grandchild keep
// their grey, and only the direct child turns green. The child without a renderer is there to show
// that it is passed over.
TEST(LevelStreaming, RecolouringTouchesOnlyDirectChildrenWithASpriteRenderer) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "Nested", .y = 0}});
  rig.Load();
  rig.Infinity(0);
  // Give the template child its own renderer and a grandchild renderer.
  auto tmpl = rig.engine().resources().Load<engine::Template>("Prefabs/Levels/Level1");
  // The parts are added to the loaded template itself and before the first spawn, because the copy
  // takes its children from the template as it is at that moment.
  engine::GameObject* child = tmpl->root()->child(0);
  child->AddComponent<engine::SpriteRenderer>()->SetColor(kGrey);
  engine::GameObject* part = tmpl->scene().CreateObject("Part", child);
  part->AddComponent<engine::SpriteRenderer>()->SetColor(kGrey);
  engine::GameObject* deep = tmpl->scene().CreateObject("Deep", part);
  deep->AddComponent<engine::SpriteRenderer>()->SetColor(kGrey);
  tmpl->scene().CreateObject("Bare", child);

  rig.model().levelLetsData = {Record(0, 0, 1, 0)};
  rig.Frames(1);
  engine::GameObject* copy = Lowest(rig);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<engine::SpriteRenderer>()->color(), kGrey);
  EXPECT_EQ(copy->FindChild("Part")->GetComponent<engine::SpriteRenderer>()->color(), kGreen);
  EXPECT_EQ(copy->FindPath("Part/Deep")->GetComponent<engine::SpriteRenderer>()->color(), kGrey);
}

// Stepping through an empty list would mean wrapping at a length of zero. The copies must still
// spawn, in their own colours and with the index unmoved. The second copy runs into the same
// condition, and the error must not be repeated for it.
TEST(LevelStreaming, AnEmptyColourListSkipsRecolouringAndSaysSoOnce) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.Infinity(0);
  rig.model().colors.clear();
  rig.model().levelLetsData = {Record(0, 0, 1, kColoured), Record(0, 1, 1, kColoured)};
  rig.Frames(2);
  ASSERT_EQ(rig.model().lets.size(), 2u);
  EXPECT_EQ(PartColours(rig.model().lets[1].get()), (std::vector<engine::Color>{kGrey, kGrey}));
  EXPECT_EQ(rig.model().index, 0);
  EXPECT_EQ(rig.CountErrors("colors is empty"), 1);
}

// The record sets no index and relies on the default, which picks the template's only child. The
// copy is reached through its Movement component, since moving obstacles do not appear in lets.
TEST(LevelStreaming, MovingCopiesAreRecolouredToo) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "Mover", .y = 0, .moving = true, .parts = 1}});
  rig.Load();
  rig.Infinity(0);
  DataMovement m;
  m.levelNum = 1;
  rig.model().movementLets = {m};
  rig.Frames(1);
  auto movers = rig.world().FindObjectsOfType<Movement>();
  ASSERT_EQ(movers.size(), 1u);
  EXPECT_EQ(PartColours(movers[0]->gameObject()), (std::vector<engine::Color>{kGreen}));
}

// The record at height 0 is well within range and would otherwise spawn in the first frame. It
// must also stay pending, so the preview holds the streaming back without losing records.
TEST(LevelStreaming, StopsWhileTheLevelIsPreviewed) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.converter().showLevel = true;
  rig.model().levelLetsData = {Record(0, 0, 1, kPlain)};
  rig.Frames(2);
  EXPECT_TRUE(rig.model().lets.empty());
  EXPECT_EQ(rig.model().levelLetsData.size(), 1u);
}

// A record that cannot be spawned uses up its turn like any other, so three frames empty the list.
// If it stayed at the front instead, it would block the good record behind it and log its error
// again in each frame. The two bad records fail differently: one names a level without a template,
// the other a child that the template does not have.
TEST(LevelStreaming, ARecordNamingAMissingTemplateIsDroppedWithAnError) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  rig.model().levelLetsData = {Record(0, 0, 9, 0), Record(0, 1, 1, 99), Record(0, 2, 1, kPlain)};
  rig.Frames(3);
  EXPECT_EQ(rig.model().lets.size(), 1u);
  EXPECT_TRUE(rig.model().levelLetsData.empty());
  EXPECT_EQ(rig.CountErrors("\"Prefabs/Levels/Level9\""), 1);
  EXPECT_EQ(rig.CountErrors("no child number 99"), 1);
}

// --- resets ---

namespace {

// Handles are kept in place of pointers, so the tests can ask after a reset which of these objects
// still exist.
struct Field {
  std::vector<engine::Handle<engine::GameObject>> statics;
  engine::Handle<engine::GameObject> mover;
};

// Two spawned static obstacles, one spawned moving obstacle, and records of
// both kinds still pending.
Field Populate(LevelRig& rig) {
  // The records at 0 and 1 lie below the spawn bound, while the one at 40 is far above it and
  // stays pending. The two moving records are split in the same way, at heights 2 and 40.
  rig.model().levelLetsData = {Record(0, 0, 1, kPlain), Record(0, 1, 1, kPlain),
                               Record(0, 40, 1, kPlain)};
  DataMovement a;
  a.pos = {0, 2};
  a.levelNum = 1;
  a.index = kMover;
  DataMovement b = a;
  b.pos = {0, 40};
  rig.model().movementLets = {a, b};
  // Two frames are needed for the two static copies, and the moving one arrives along the way.
  rig.Frames(2);
  Field f;
  for (auto& h : rig.model().lets) f.statics.push_back(h);
  auto movers = rig.world().FindObjectsOfType<Movement>();
  // The handle stays empty unless exactly one moving obstacle exists, so a caller's check on it
  // also catches a wrong number of movers.
  if (movers.size() == 1) f.mover = movers[0]->gameObject();
  return f;
}

}  // namespace

// The counts after a refill come from the template: Plain, Spike and Coloured give 3 static
// records and Mover gives 1 moving one. EndGame clears without refilling: the static record at
// height 40 survives as the 1, while the pending moving record is dropped.
TEST(LevelStreamingResets, EachResetClearsThePlayFieldAndRefillsPerMode) {
  // Template 1 has two static records (height 10) and one moving record in both modes.
  struct Case {
    Enums::EventName event;
    bool levelMode;
    std::size_t pending;  // levelLetsData afterwards
    std::size_t movementPending;
  } cases[] = {
      {Enums::EventName::StartGame, false, 3, 1},
      {Enums::EventName::EndGame, true, 1, 0},  // pending statics untouched
      {Enums::EventName::SetLevelMode, true, 3, 1},
      {Enums::EventName::SetInfinityMode, false, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Enums::Name(c.event));
    LevelRig rig;
    rig.WriteAllLevels({{.name = "Plain", .y = 10},
                        {.name = "Spike", .y = 10, .tag = "SideSpike"},
                        {.name = "Coloured", .y = 10, .parts = 2},
                        {.name = "Mover", .y = 10, .moving = true}});
    rig.Load();
    Field f = Populate(rig);
    ASSERT_EQ(f.statics.size(), 2u);
    ASSERT_TRUE(f.mover);
    // The mode is set before the event because StartGame resets the field only in Infinity mode.
    rig.appModel().LevelMode = c.levelMode;

    // No frame runs after the event, so the old objects must be gone when the call returns, and
    // the refilled records are counted before any of them can spawn.
    rig.streamer().OnNotification(c.event, nullptr, {});
    for (auto& h : f.statics) EXPECT_FALSE(h);
    EXPECT_FALSE(f.mover);
    EXPECT_TRUE(rig.model().lets.empty());
    EXPECT_EQ(rig.model().levelLetsData.size(), c.pending);
    EXPECT_EQ(rig.model().movementLets.size(), c.movementPending);
  }
}

// The rig starts in Level mode, where StartGame must neither clear nor refill: the two copies, the
// mover and the records pending at height 40 all stay as Populate left them.
TEST(LevelStreamingResets, StartGameInLevelModeLeavesEverything) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  Field f = Populate(rig);
  rig.streamer().OnNotification(Enums::EventName::StartGame, nullptr, {});
  for (auto& h : f.statics) EXPECT_TRUE(h);
  EXPECT_TRUE(f.mover);
  EXPECT_EQ(rig.model().lets.size(), 2u);
  EXPECT_EQ(rig.model().levelLetsData.size(), 1u);
  EXPECT_EQ(rig.model().movementLets.size(), 1u);
}

// Each delivery clears the lists before it fills them, so the second replaces the result of the
// first. Without the clearing there would be 4 static and 2 moving records. The two load entries
// in the trace show that the second delivery really did the work again and was not ignored.
TEST(LevelStreamingResets, StartGameDeliveredTwiceInInfinityLeavesOneLevel) {
  LevelRig rig;
  rig.WriteAllLevels(
      {{.name = "A", .y = 10}, {.name = "B", .y = 20}, {.name = "M", .y = 30, .moving = true}});
  rig.Load();
  rig.Infinity(0);
  rig.streamer().OnNotification(Enums::EventName::StartGame, nullptr, {});  // broadcast
  rig.streamer().OnNotification(Enums::EventName::StartGame, nullptr, {});  // the menu's relay
  EXPECT_EQ(rig.model().levelLetsData.size(), 2u);
  EXPECT_EQ(rig.model().movementLets.size(), 1u);
  EXPECT_EQ(rig.Trace("load").size(), 2u);
}

// The field is populated first, so that a reset set off by one of these events would show up as
// missing copies.
TEST(LevelStreamingResets, UnrelatedEventsChangeNothing) {
  LevelRig rig;
  WriteTemplate(rig);
  rig.Load();
  Field f = Populate(rig);
  for (Enums::EventName e :
       {Enums::EventName::TapLeft, Enums::EventName::LevelComplete, Enums::EventName::GoMenu})
    rig.streamer().OnNotification(e, nullptr, {});
  EXPECT_EQ(rig.model().lets.size(), 2u);
  EXPECT_TRUE(f.mover);
}
