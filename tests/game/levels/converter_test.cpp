// Building pending obstacle records from level templates, in both modes.

#include <gtest/gtest.h>

#include "tests/game/levels/LevelRig.h"

using levels_testing::Child;
using levels_testing::LevelRig;
using levels_testing::Record;

namespace {

// Keeps the list's own order, so comparing the result checks the sorting as well as the values.
std::vector<float> Heights(const std::vector<LetData>& list) {
  std::vector<float> out;
  for (const LetData& d : list) out.push_back(d.pos.y);
  return out;
}
// The index is the obstacle's child position in its template. It shows which child a record came
// from even when two records share a height.
std::vector<int> Indices(const std::vector<LetData>& list) {
  std::vector<int> out;
  for (const LetData& d : list) out.push_back(d.index);
  return out;
}

}  // namespace

// Each template holds one obstacle at a height equal to its number, so the
// records tell which template was read.
TEST(LevelConverterLoad, WrapsTheLevelNumberIntoTheTwentyTemplates) {
  // The expected values follow ((n - 1) % 20) + 1: 45 gives 44 % 20 + 1 = 5. A plain n % 20 would
  // turn 20 and 40 into 0, for which there is no template.
  struct Case {
    int levelNumber;
    int expected;
  } cases[] = {{1, 1}, {20, 20}, {21, 1}, {40, 20}, {41, 1}, {45, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("levelNumber " + std::to_string(c.levelNumber));
    LevelRig rig;
    // All twenty templates exist, so a wrong wrap within the range shows up as a wrong height
    // instead of a failed load.
    for (int n = 1; n <= 20; ++n)
      rig.WriteLevel(n, {{.name = "Only", .x = 1, .y = static_cast<float>(n)}});
    rig.Load();
    rig.converter().levelNumber = c.levelNumber;
    ASSERT_TRUE(rig.converter().LoadLevel());
    // The wrapped number is written back to the converter, not just used to pick the template.
    EXPECT_EQ(rig.converter().levelNumber, c.expected);
    ASSERT_EQ(rig.model().levelLetsData.size(), 1u);
    EXPECT_EQ(rig.model().levelLetsData[0].levelNum, c.expected);
    EXPECT_EQ(rig.model().levelLetsData[0].pos.y, static_cast<float>(c.expected));
    auto loads = rig.Trace("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["mode"], "level");
    EXPECT_EQ(loads[0]["level"], c.expected);
    EXPECT_EQ(loads[0]["offset"], 0);
  }
}

TEST(LevelConverterLoad, SortsStaticAndMovingRecordsByHeightKeepingTemplateOrder) {
  LevelRig rig;
  rig.WriteLevel(3, {
                        {.name = "High", .x = -1, .y = 30, .z = 0.5f},
                        {.name = "Mover",
                         .x = 0,
                         .y = 0,
                         .moving = true,
                         .fx = 3,
                         .fy = 4,
                         .power = 10,
                         .grafity = 0.5f,
                         .torque = 7,
                         .authoredPos = engine::Vec2{2, 12}},
                        {.name = "TwinA", .x = 1, .y = 10},
                        {.name = "TwinB", .x = 2, .y = 10},
                        {.name = "Low", .x = 0, .y = 5},
                        {.name = "Mover2", .x = 1, .y = 8, .moving = true},
                    });
  rig.Load();
  rig.converter().levelNumber = 3;
  ASSERT_TRUE(rig.converter().LoadLevel());

  const auto& lets = rig.model().levelLetsData;
  // The static children are High (index 0, y 30), TwinA (2, y 10), TwinB (3, y 10) and Low (4, y
  // 5). Sorting by height gives 4, 2, 3, 0, and the twins stay in template order only if the sort
  // is stable. Indices 1 and 5 are absent because moving children go to movementLets.
  EXPECT_EQ(Heights(lets), (std::vector<float>{5, 10, 10, 30}));
  EXPECT_EQ(Indices(lets), (std::vector<int>{4, 2, 3, 0}));
  EXPECT_EQ(lets[3].pos, (engine::Vec3{-1, 30, 0.5f}));
  for (const LetData& d : lets) EXPECT_EQ(d.levelNum, 3);

  const auto& moving = rig.model().movementLets;
  ASSERT_EQ(moving.size(), 2u);
  EXPECT_EQ(moving[0].index, 5);  // authored at 8, below the other one's 12
  const DataMovement& m = moving[1];
  EXPECT_EQ(m.index, 1);
  // The child is placed at (0, 0), but the record takes the authored start (2, 12), which is also
  // the height the moving list is sorted by.
  EXPECT_EQ(m.pos, (engine::Vec2{2, 12}));
  EXPECT_EQ(m.force, (engine::Vec2{3, 4}));
  EXPECT_EQ(m.power, 10);
  EXPECT_EQ(m.grafity, 0.5f);
  EXPECT_EQ(m.torque, 7);
  EXPECT_EQ(m.levelNum, 3);
  EXPECT_FALSE(m.spawn);

  // The template's moving child now sits at its authored start.
  auto tmpl = rig.engine().resources().Load<engine::Template>("Prefabs/Levels/Level3");
  EXPECT_EQ(tmpl->root()->child(1)->transform().localPosition(), (engine::Vec3{2, 12, 0}));
}

TEST(LevelConverterLoad, EmptiesTheLevelContainerAndRegistersThePoolOnce) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "A", .y = 10}});
  rig.Load();
  // The container starts with two children, so finding none after the load proves that LoadLevel
  // removed them.
  ASSERT_EQ(rig.levelContainer().childCount(), 2u);
  rig.poolController().Initialize();  // start-up registration
  ASSERT_EQ(rig.pool().poolLets.size(), 2u);

  ASSERT_TRUE(rig.converter().LoadLevel());
  EXPECT_EQ(rig.levelContainer().childCount(), 0u);
  // The registry already held both pool children before the load. It must still hold two, in child
  // order; a load that appended without clearing first would leave four.
  ASSERT_EQ(rig.pool().poolLets.size(), 2u);
  EXPECT_EQ(rig.pool().poolLets[0].get(), rig.poolContainer().child(0));
  EXPECT_EQ(rig.pool().poolLets[1].get(), rig.poolContainer().child(1));
}

TEST(LevelConverterLoad, AnEmptyPoolObjectGivesAnEmptyRegistry) {
  LevelRig rig;
  rig.Load();
  // The loop walks a copy of the child list, so whatever Destroy does to the original cannot
  // disturb the iteration.
  for (engine::GameObject* c : std::vector<engine::GameObject*>(rig.poolContainer().children()))
    rig.world().Destroy(c);
  rig.pool().Initialize();
  rig.poolController().Initialize();
  EXPECT_TRUE(rig.pool().poolLets.empty());
}

TEST(LevelConverterLoad, AnUnloadableTemplateStopsBeforeAnyListChanges) {
  // 0 and -3 are not wrapped into the valid range and reach the resource name as they are. 7 is in
  // range, but only template 1 was written.
  struct Case {
    int levelNumber;
    const char* resource;
  } cases[] = {
      {0, "Prefabs/Levels/Level0"}, {-3, "Prefabs/Levels/Level-3"}, {7, "Prefabs/Levels/Level7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    LevelRig rig;
    rig.WriteLevel(1, {{.name = "A", .y = 10}});
    rig.Load();
    rig.poolController().Initialize();
    // Dropping one entry leaves the registry out of step with its two pool children. If the load
    // registered the pool before finding out that the template is missing, the count would be back
    // at 2.
    rig.pool().poolLets.pop_back();
    // One static and one moving record are left pending, so clearing either list too early would
    // show in the checks below.
    rig.model().levelLetsData = {Record(0, 42, 1, 0)};
    DataMovement pending;
    pending.pos = {0, 43};
    rig.model().movementLets = {pending};
    rig.converter().levelNumber = c.levelNumber;

    EXPECT_FALSE(rig.converter().LoadLevel());
    EXPECT_EQ(Heights(rig.model().levelLetsData), (std::vector<float>{42}));
    EXPECT_EQ(rig.model().movementLets.size(), 1u);
    EXPECT_EQ(rig.pool().poolLets.size(), 1u);
    EXPECT_EQ(rig.levelContainer().childCount(), 2u);
    // The quotes around the name make the match exact, and the failure must be reported once, not
    // once per step.
    EXPECT_EQ(rig.CountErrors(std::string("\"") + c.resource + "\""), 1);
  }
}

TEST(LevelConverterLoad, AMissingInfinityTemplateStopsBeforeAnyListChanges) {
  LevelRig rig;  // no templates at all
  rig.Load();
  rig.Infinity(0);
  rig.model().levelLetsData = {Record(0, 42, 1, 0)};
  EXPECT_FALSE(rig.converter().LoadInfinityLevel());
  EXPECT_EQ(Heights(rig.model().levelLetsData), (std::vector<float>{42}));
  EXPECT_TRUE(rig.model().movementLets.empty());
  // The converter picks the level itself, so the test learns the number from the load trace. The
  // entry is there even though the load failed.
  auto loads = rig.Trace("load");
  ASSERT_EQ(loads.size(), 1u);
  const int n = loads[0]["level"];
  EXPECT_EQ(rig.CountErrors("\"Prefabs/Levels/Level" + std::to_string(n) + "\""), 1);
}

TEST(LevelConverterLoad, AMissingSceneReferenceIsReportedByName) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "A", .y = 10}});
  rig.Load();
  // Template 1 exists, so the missing reference is the only thing that can make this load fail.
  rig.converter().Pool = nullptr;
  EXPECT_FALSE(rig.converter().LoadLevel());
  EXPECT_TRUE(rig.model().levelLetsData.empty());
  EXPECT_EQ(rig.CountErrors("Pool (the pool container)"), 1);
}

TEST(LevelConverterInfinity, StacksEachLevelAtTheScoreOffset) {
  // The offset grows by 50 for every full 40 points, with the division rounded down: 79 / 40 = 1
  // gives 50, and 120 / 40 = 3 gives 150.
  struct Case {
    int score;
    float offset;
  } cases[] = {{0, 0}, {39, 0}, {40, 50}, {79, 50}, {80, 100}, {120, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    LevelRig rig;
    // The level number is not known beforehand, so all templates get the same content. Both
    // heights are well above 5, which keeps the low-obstacle skip out of this test.
    rig.WriteAllLevels({{.name = "Static", .x = 1, .y = 20, .z = 3},
                        {.name = "Mover", .x = -1, .y = 30, .moving = true, .fx = 1, .power = 5}});
    rig.Load();
    rig.Infinity(c.score);
    ASSERT_TRUE(rig.converter().LoadInfinityLevel());
    ASSERT_EQ(rig.model().levelLetsData.size(), 1u);
    const LetData& s = rig.model().levelLetsData[0];
    // Only y is shifted: at score 40 the obstacle goes from 20 to 70. The template's z of 3
    // becomes 0 here, whereas a level-mode load keeps z.
    EXPECT_EQ(s.pos, (engine::Vec3{1, 20 + c.offset, 0}));
    ASSERT_EQ(rig.model().movementLets.size(), 1u);
    const DataMovement& m = rig.model().movementLets[0];
    EXPECT_EQ(m.pos, (engine::Vec2{-1, 30 + c.offset}));
    EXPECT_EQ(m.index, 1);
    // The streamer's record carries no physics: the obstacle uses its own.
    EXPECT_EQ(m.power, 0);
    EXPECT_EQ(m.force, (engine::Vec2{0, 0}));

    auto loads = rig.Trace("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["mode"], "infinity");
    EXPECT_EQ(loads[0]["offset"], c.offset);
    const int n = loads[0]["level"];
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 20);
    EXPECT_EQ(s.levelNum, n);
    EXPECT_EQ(m.levelNum, n);
  }
}

// The limit includes 5 itself: below score 50 the obstacle at 5 is dropped and the one at 5.01 is
// kept. The height compared is the template's own, before the offset. At score 49 the offset is
// already 50, so AtFive would land at 55, yet it is still skipped.
TEST(LevelConverterInfinity, SkipsTheBottomFiveUnitsBelowScoreFifty) {
  struct Case {
    int score;
    std::vector<int> loaded;  // template child indices
  } cases[] = {{0, {1, 2}}, {49, {1, 2}}, {50, {0, 1, 2}}, {80, {0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    LevelRig rig;
    rig.WriteAllLevels(
        {{.name = "AtFive", .y = 5}, {.name = "Above", .y = 5.01f}, {.name = "High", .y = 30}});
    rig.Load();
    rig.Infinity(c.score);
    ASSERT_TRUE(rig.converter().LoadInfinityLevel());
    EXPECT_EQ(Indices(rig.model().levelLetsData), c.loaded);
  }
}

TEST(LevelConverterInfinity, SkipsMovingObstaclesLowInTheTemplateToo) {
  LevelRig rig;
  rig.WriteAllLevels({{.name = "LowMover", .y = 4, .moving = true},
                      {.name = "HighMover", .y = 9, .moving = true}});
  rig.Load();
  rig.Infinity(0);
  ASSERT_TRUE(rig.converter().LoadInfinityLevel());
  ASSERT_EQ(rig.model().movementLets.size(), 1u);
  // The surviving mover keeps index 1, because indices count all template children, including
  // skipped ones.
  EXPECT_EQ(rig.model().movementLets[0].index, 1);
}

// A moving obstacle placed apart from its authored start is read at the start,
// at every load alike (the cached template's child is moved there by each load),
// and the low-obstacle skip reads the same height.
TEST(LevelConverterInfinity, AMovingObstacleAlwaysStartsAtItsAuthoredStart) {
  struct Case {
    float placedY, startY;
    // The start height decides, not the placed one: placed at 3 but starting at 30 is kept, while
    // placed at 20 but starting at 3 is skipped.
    std::size_t loaded;  // records at score 0
  } cases[] = {{20, 30, 1}, {3, 30, 1}, {20, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("placed at " + std::to_string(c.placedY) + ", starts at " +
                 std::to_string(c.startY));
    LevelRig rig;
    rig.WriteAllLevels({{.name = "Mover",
                         .x = 1,
                         .y = c.placedY,
                         .moving = true,
                         .authoredPos = engine::Vec2{-1, c.startY}}});
    rig.Load();
    // With 20 templates, 40 loads must read some template more than once, so a position that
    // drifts between loads of the same cached template would be caught.
    for (int load = 0; load < 40; ++load) {
      // Infinity loads merge into what is still pending, so without this the count would grow with
      // every pass.
      rig.model().movementLets.clear();
      rig.Infinity(0);
      ASSERT_TRUE(rig.converter().LoadInfinityLevel());
      ASSERT_EQ(rig.model().movementLets.size(), c.loaded) << "load " << load;
      if (c.loaded) {
        EXPECT_EQ(rig.model().movementLets[0].pos, (engine::Vec2{-1, c.startY})) << "load " << load;
      }
    }
  }
}

TEST(LevelConverterInfinity, MergesWithRecordsStillPendingAndKeepsEqualHeightsInOrder) {
  LevelRig rig;
  rig.WriteAllLevels({{.name = "A", .y = 10}, {.name = "B", .y = 30}});
  rig.Load();
  rig.Infinity(40);  // offset 50: new records at 60 and 80
  rig.model().levelLetsData = {Record(0, 55, 1, 7), Record(0, 60, 1, 8), Record(0, 90, 1, 9)};
  ASSERT_TRUE(rig.converter().LoadInfinityLevel());
  // New records are merged in by height, not appended. At the shared height of 60, the pending
  // record (index 8) stays ahead of the new one (index 0).
  EXPECT_EQ(Heights(rig.model().levelLetsData), (std::vector<float>{55, 60, 60, 80, 90}));
  EXPECT_EQ(Indices(rig.model().levelLetsData), (std::vector<int>{7, 8, 0, 1, 9}));
}

TEST(LevelConverterEvents, StartGameHidesTheConverterAndEndGameReloadsOnlyInLevelMode) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "One", .y = 11}});
  rig.WriteLevel(2, {{.name = "Two", .y = 22}});
  rig.Load();
  ASSERT_TRUE(rig.converter().LoadLevel());

  rig.converter().OnNotification(Enums::EventName::StartGame, nullptr, {});
  EXPECT_FALSE(rig.converter().gameObject()->activeSelf());

  // Level mode: the advanced level number is loaded on the way back to the menu.
  rig.converter().levelNumber = 2;
  // With the list emptied, the 22 found below can only come from the reload that EndGame triggers.
  // The converter's object is inactive by now, and the event is still handled.
  rig.model().levelLetsData.clear();
  rig.converter().OnNotification(Enums::EventName::EndGame, nullptr, {});
  EXPECT_EQ(Heights(rig.model().levelLetsData), (std::vector<float>{22}));

  // Infinity mode: the pending records stay as they are.
  rig.Infinity(0);
  // The height 99 occurs in neither template, so a reload would be visible in the list.
  rig.model().levelLetsData = {Record(0, 99, 1, 0)};
  rig.converter().OnNotification(Enums::EventName::EndGame, nullptr, {});
  EXPECT_EQ(Heights(rig.model().levelLetsData), (std::vector<float>{99}));
}

TEST(LevelConverterEvents, InitializeLoadsTheSavedLevelAndLeavesTheSaveUnwrapped) {
  LevelRig rig;
  rig.WriteLevel(1, {{.name = "One", .y = 11}});
  rig.Load();
  // 21 wraps to 1, the only template written here, so the load succeeds only if the saved number
  // is wrapped first.
  rig.save().saveObject.level = 21;
  rig.converter().Initialize();
  EXPECT_EQ(rig.converter().levelNumber, 1);
  // The converter holds the wrapped 1 while the save keeps 21, so the player's progress past level
  // 20 is not lost at start-up.
  EXPECT_EQ(rig.save().saveObject.level, 21);
  EXPECT_EQ(Heights(rig.model().levelLetsData), (std::vector<float>{11}));
}
