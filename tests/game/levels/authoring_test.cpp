// The level author's commands: capture as level text, rebuild from it, place,
// recolour and lay out levels.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/JsonFields.h"
#include "tests/game/levels/LevelRig.h"

using levels_testing::Json;
using levels_testing::LevelRig;

namespace {

// Differs from both the templates' grey and a new renderer's white, so a recoloured part cannot be
// mistaken for an untouched one.
const engine::Color kTeal{0, 0.5f, 0.5f, 1};

// A rig with single-obstacle templates "Prefabs/Box" and "Prefabs/Star" and the
// animation controllers "Spin" and "LetEmpty", and an empty level container.
void PrepareAuthoring(LevelRig& rig) {
  // Both controllers get the same text, so the tests tell them apart by name alone.
  const std::string idle =
      R"({"defaultState":"Idle","states":[{"name":"Idle","clip":{"length":1,"loop":true}}]})";
  rig.AddContent("Animation/Let/Spin.json", idle);
  rig.AddContent("Animation/Let/LetEmpty.json", idle);
  // The kind serves as file name, object name and tag. The tag is what capture turns back into an
  // obstacle kind. The sprites sit on the two children, not on the root.
  for (const char* kind : {"Box", "Star"})
    rig.AddContent(
        std::string("Prefabs/") + kind + ".json",
        Json{{"name", kind},
             {"tag", kind},
             {"components", {{{"type", "Animator"}, {"controller", "Animation/Let/Spin"}}}},
             {"children",
              {{{"name", "Body"},
                {"components", {{{"type", "SpriteRenderer"}, {"color", {0.5, 0.5, 0.5, 1}}}}}},
               {{"name", "Edge"},
                {"components", {{{"type", "SpriteRenderer"}, {"color", {0.5, 0.5, 0.5, 1}}}}}}}}}
            .dump());
  rig.Load();
  // A copy of the child list is walked, so that destroying a child cannot disturb the loop. The
  // same pattern is used wherever the container is emptied below.
  for (engine::GameObject* c : std::vector<engine::GameObject*>(rig.levelContainer().children()))
    rig.world().Destroy(c);
}

// An authored obstacle under the level container.
engine::GameObject* Place(LevelRig& rig, const char* kind, engine::Vec3 pos, float angle = 0) {
  // The kind must be a template written by PrepareAuthoring, since the result is used without a
  // check.
  auto tmpl = rig.engine().resources().Load<engine::Template>(std::string("Prefabs/") + kind);
  engine::GameObject* obj = rig.world().Instantiate(*tmpl->root(), &rig.levelContainer());
  obj->transform().SetPositionAndRotation(pos, engine::Quat::FromEulerZ(angle));
  return obj;
}

// The file holds one level per line, so the lines can be compared directly with the entries of
// levelJSON.
std::vector<std::string> FileLines(LevelRig& rig) {
  return testing_support::ReadLines(rig.converter().LevelTextFile());
}

}  // namespace

TEST(LevelText, RoundTripsEveryFieldInKeyOrder) {
  LevelRig rig;
  Lets lets;
  LetData d;
  d.type = Enums::LetType::Star;
  d.pos = {1.5f, 20.25f, 0};
  d.rot = engine::Quat::FromEulerZ(90);
  d.scale = {1, 2, 1};
  d.animatorController = "RectangleMove3";
  // 0.1 has no exact binary form, so the tail below also shows that floats are written in short
  // form and not as 0.10000000149.
  d.color = {0.1f, 0.2f, 0.3f, 1};
  // The second, default record shows that the list is read to its end and that untouched fields
  // are valid too.
  lets.letDataList = {d, LetData{}};
  const std::string text = engine::ToJsonText(lets);
  // A line break inside the text would split one level into two lines of the level file.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // The kind is stored as a number, 15 for Star. The expected text stops inside rot because z and
  // w of a 90 degree turn are both about 0.7071, and their digits are not worth pinning.
  const std::string head =
      R"({"letDataList":[{"type":15,"pos":{"x":1.5,"y":20.25,"z":0},"rot":{"x":0,"y":0,"z":)";
  const std::string tail =
      R"("animatorController":"RectangleMove3","color":{"r":0.1,"g":0.2,"b":0.3,"a":1},"index":0,"levelNum":0})";
  // rfind from position 0 is a test for a prefix. The tail may stand anywhere, as a second record
  // follows it.
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find(tail), std::string::npos) << text;

  Lets back;
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(text, back, error)) << error;
  ASSERT_EQ(back.letDataList.size(), 2u);
  const LetData& b = back.letDataList[0];
  EXPECT_EQ(b.type, d.type);
  EXPECT_EQ(b.pos, d.pos);
  EXPECT_EQ(b.rot, d.rot);
  EXPECT_EQ(b.scale, d.scale);
  EXPECT_EQ(b.animatorController, d.animatorController);
  EXPECT_EQ(b.color, d.color);
  EXPECT_EQ(b.index, 0);
  EXPECT_EQ(b.levelNum, 0);

  Lets empty;
  ASSERT_TRUE(engine::FromJsonText(R"({"letDataList":[]})", empty, error)) << error;
  EXPECT_TRUE(empty.letDataList.empty());
}

TEST(LevelCapture, RecordsTheContainerSortedByHeightAndRewritesTheFile) {
  LevelRig rig;
  PrepareAuthoring(rig);
  // The highest obstacle is placed first, so container order and height order differ and the sort
  // has something to do.
  Place(rig, "Star", {1, 30, 0}, 90);
  Place(rig, "Box", {-1, 10, 0});
  Place(rig, "Star", {2, 10, 0});  // same height as the box: stays after it
  rig.converter().levelJSON = {"one", "two", "three"};
  // Level numbers count from 1, and 5 lies beyond the three entries, so the capture is added as
  // the fourth.
  rig.converter().levelNumber = 5;
  std::string error;
  ASSERT_TRUE(rig.converter().SetLevel(&error)) << error;

  const auto& list = rig.converter().levelJSON;
  ASSERT_EQ(list.size(), 4u);  // appended, not put at 5
  Lets captured;
  ASSERT_TRUE(engine::FromJsonText(list[3], captured, error)) << error;
  ASSERT_EQ(captured.letDataList.size(), 3u);
  // Heights 10, 10 and 30: the box precedes the star of equal height because it was placed
  // earlier.
  EXPECT_EQ(captured.letDataList[0].type, Enums::LetType::Box);
  EXPECT_EQ(captured.letDataList[1].type, Enums::LetType::Star);
  EXPECT_EQ(captured.letDataList[1].pos, (engine::Vec3{2, 10, 0}));
  const LetData& top = captured.letDataList[2];
  EXPECT_EQ(top.pos, (engine::Vec3{1, 30, 0}));
  // The angle has gone through a quaternion and through text, so it is compared with a tolerance.
  EXPECT_NEAR(top.rot.EulerZ(), 90, 1e-3);
  EXPECT_EQ(top.scale, (engine::Vec3{1, 1, 1}));
  // The record keeps the bare name, not the path "Animation/Let/Spin" from the template.
  EXPECT_EQ(top.animatorController, "Spin");
  // The root has no sprite of its own, so the colour comes from a part below it.
  EXPECT_EQ(top.color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));

  EXPECT_EQ(FileLines(rig), (std::vector<std::string>{"one", "two", "three", list[3]}));

  // A second capture replaces the entry and the whole file.
  rig.converter().levelNumber = 2;
  // With the container empty the next capture yields an empty list, which is valid level text and
  // not an error.
  for (engine::GameObject* c : std::vector<engine::GameObject*>(rig.levelContainer().children()))
    rig.world().Destroy(c);
  ASSERT_TRUE(rig.converter().SetLevel(&error)) << error;
  // Number 2 replaces index 1. list refers to the converter's own levelJSON, so list[3] still
  // reads the fourth entry, which the second capture left alone.
  EXPECT_EQ(FileLines(rig),
            (std::vector<std::string>{"one", R"({"letDataList":[]})", "three", list[3]}));
}

TEST(LevelCapture, StopsBeforeStoringAnythingWhenAnObstacleCannotBeRecorded) {
  struct Case {
    const char* name;
    const char* problem;
  } cases[] = {{"unknown tag", "names no obstacle kind"},
               {"no animator", "no Animator with an animation controller"},
               {"no sprite", "no SpriteRenderer on it or below it"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRig rig;
    PrepareAuthoring(rig);
    // A valid box lies below the faulty star, so the failure has to discard a capture that already
    // had a recordable obstacle.
    Place(rig, "Box", {0, 1, 0});
    engine::GameObject* bad = Place(rig, "Star", {0, 2, 0});
    if (std::string(c.name) == "unknown tag") bad->SetTag("Cloud");
    if (std::string(c.name) == "no animator")
      bad->GetComponent<engine::Animator>()->SetController(nullptr);
    // Body and Edge carry the obstacle's sprites, so without them no colour can be read.
    if (std::string(c.name) == "no sprite")
      for (engine::GameObject* part : std::vector<engine::GameObject*>(bad->children()))
        rig.world().Destroy(part);
    rig.converter().levelJSON = {"one"};
    std::string error;
    EXPECT_FALSE(rig.converter().SetLevel(&error));
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_EQ(rig.converter().levelJSON, (std::vector<std::string>{"one"}));
    EXPECT_FALSE(std::filesystem::exists(rig.converter().LevelTextFile()));

    // An earlier file stays as it was.
    testing_support::WriteFile(rig.converter().LevelTextFile(), "earlier\n");
    // The first attempt had no file to spoil; this one must leave existing text untouched.
    EXPECT_FALSE(rig.converter().SetLevel(&error));
    EXPECT_EQ(testing_support::ReadFile(rig.converter().LevelTextFile()), "earlier\n");
  }
}

TEST(LevelCapture, AFailedWriteKeepsThePreviousFileWhole) {
  LevelRig rig;
  PrepareAuthoring(rig);
  LevelConverter& c = rig.converter();
  c.levelJSON = {"one", "two"};
  // One past the two entries, so "three" is appended.
  c.levelNumber = 3;
  std::string error;
  ASSERT_TRUE(c.SetLevelInfo("three", &error)) << error;
  const std::string before = testing_support::ReadFile(c.LevelTextFile());
  EXPECT_EQ(before, "one\ntwo\nthree\n");
  // The text goes to the temporary name first, and after a successful write nothing remains there.
  EXPECT_FALSE(std::filesystem::exists(c.LevelTextFile().string() + ".tmp"));

  // The temporary file cannot be made: something else sits at its name.
  std::filesystem::create_directories(c.LevelTextFile().string() + ".tmp/blocked");
  c.levelNumber = 2;
  // A directory with something in it can be neither opened as a file nor cleared by a plain
  // remove. This forces the failure without relying on file permissions, which some accounts
  // bypass.
  EXPECT_FALSE(c.SetLevelInfo("TWO", &error));
  EXPECT_NE(error.find("Levels.txt.tmp"), std::string::npos) << error;
  EXPECT_NE(error.find("previous file is kept"), std::string::npos) << error;
  // The whole text is compared, so a partly written file would fail as well.
  EXPECT_EQ(testing_support::ReadFile(c.LevelTextFile()), before);
}

// Numbers above 5 wrap and are written back to levelNumber: 6 becomes 1, 10 becomes 5 and not 0,
// and 11 becomes 1. Zero is not wrapped; it gives an error and stays 0.
TEST(LevelCapture, LoadLevelInfoWrapsIntoTheFiveAuthoredLevels) {
  struct Case {
    int levelNumber;
    std::optional<std::string> text;
    int after;
  } cases[] = {{1, "L1", 1},  {5, "L5", 5},  {6, "L1", 1},        {7, "L2", 2},
               {10, "L5", 5}, {11, "L1", 1}, {0, std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("levelNumber " + std::to_string(c.levelNumber));
    // A new rig per case, because the call under test changes levelNumber.
    LevelRig rig;
    rig.Load();
    rig.converter().levelJSON = {"L1", "L2", "L3", "L4", "L5"};
    rig.converter().levelNumber = c.levelNumber;
    std::string error;
    EXPECT_EQ(rig.converter().LoadLevelInfo(&error), c.text);
    EXPECT_EQ(rig.converter().levelNumber, c.after);
    if (!c.text) {
      EXPECT_NE(error.find("index error"), std::string::npos);
    }
  }
  LevelRig rig;
  rig.Load();
  rig.converter().levelJSON = {"L1", "L2", "L3"};
  rig.converter().levelNumber = 4;
  // 4 is within the five levels, so it is not wrapped, yet the list has just three entries and no
  // text comes back. The error argument may be left out.
  EXPECT_FALSE(rig.converter().LoadLevelInfo().has_value());
}

TEST(LevelRebuild, SpawnLevelRebuildsACapturedLevel) {
  LevelRig rig;
  PrepareAuthoring(rig);
  Place(rig, "Box", {-1, 10, 0}, 45);
  Place(rig, "Star", {2, 20, 0});
  // levelNumber is not touched in this test, so SpawnLevel reads the entry written here.
  ASSERT_TRUE(rig.converter().SetLevel());
  // Emptied so that the two children found afterwards can only have come from the level text.
  for (engine::GameObject* c : std::vector<engine::GameObject*>(rig.levelContainer().children()))
    rig.world().Destroy(c);

  std::string error;
  ASSERT_TRUE(rig.converter().SpawnLevel(&error)) << error;
  EXPECT_EQ(rig.converter().lets.letDataList.size(), 2u);
  ASSERT_EQ(rig.levelContainer().childCount(), 2u);
  // Children follow the order of the records, which capture sorted by height: the box at 10, then
  // the star at 20.
  engine::GameObject* box = rig.levelContainer().child(0);
  EXPECT_EQ(box->tag(), "Box");
  EXPECT_NEAR(box->transform().position().x, -1, 1e-5);
  EXPECT_NEAR(box->transform().position().y, 10, 1e-5);
  EXPECT_NEAR(box->transform().rotation().EulerZ(), 45, 1e-3);
  EXPECT_EQ(box->GetComponent<engine::Animator>()->controllerName(), "Spin");
  EXPECT_EQ(rig.levelContainer().child(1)->tag(), "Star");
}

TEST(LevelRebuild, AMissingObstacleTemplateStopsThereAndKeepsWhatWasPlaced) {
  LevelRig rig;
  PrepareAuthoring(rig);
  Lets lets;
  LetData box, heart;
  box.type = Enums::LetType::Box;
  box.animatorController = "Spin";
  // Copied after the animator name is set, so the two records differ in kind alone.
  heart = box;
  heart.type = Enums::LetType::Heart;  // no "Prefabs/Heart" in this rig
  // The trailing box shows that rebuilding ends at the gap: skipping the heart would leave two
  // children, not one.
  lets.letDataList = {box, heart, box};
  rig.converter().levelJSON = {engine::ToJsonText(lets)};
  std::string error;
  EXPECT_FALSE(rig.converter().SpawnLevel(&error));
  EXPECT_NE(error.find("\"Prefabs/Heart\""), std::string::npos) << error;
  EXPECT_EQ(rig.levelContainer().childCount(), 1u);
}

TEST(LevelRebuild, InvalidLevelTextIsReported) {
  LevelRig rig;
  PrepareAuthoring(rig);
  // This is well-formed JSON, so the rejection comes from the content of the record and not from
  // its syntax.
  rig.converter().levelJSON = {R"({"letDataList":[{"type":0}]})"};
  std::string error;
  EXPECT_FALSE(rig.converter().SpawnLevel(&error));
  EXPECT_NE(error.find("not valid level text"), std::string::npos) << error;
}

TEST(LevelRebuild, SetLetComponentsAppliesTheRecordUnderTheRightParent) {
  LevelRig rig;
  PrepareAuthoring(rig);
  LetData d;
  d.pos = {1, 2, 0};
  d.rot = engine::Quat::FromEulerZ(30);
  d.scale = {2, 2, 1};
  d.animatorController = "Missing";  // leaves the animator without a controller
  d.color = kTeal;
  auto tmpl = rig.engine().resources().Load<engine::Template>("Prefabs/Box");

  // Created without a parent, so the parent found below was set by SetLetComponents.
  engine::GameObject* a = rig.world().Instantiate(*tmpl->root());
  ASSERT_TRUE(rig.converter().SetLetComponents(a, d));
  EXPECT_EQ(a->parent(), &rig.levelContainer());
  EXPECT_EQ(a->transform().localScale(), (engine::Vec3{2, 2, 1}));
  EXPECT_NEAR(a->transform().position().y, 2, 1e-5);
  // A controller name that cannot be found is no failure: the call above returned true and the
  // animator is merely left empty.
  EXPECT_EQ(a->GetComponent<engine::Animator>()->controllerName(), "");
  EXPECT_EQ(a->FindChild("Edge")->GetComponent<engine::SpriteRenderer>()->color(), kTeal);

  engine::GameObject* b = rig.world().Instantiate(*tmpl->root());
  // The same record applied by the streamer lands under the live level view instead of the
  // authoring container.
  ASSERT_TRUE(rig.streamer().SetLetComponents(b, d));
  EXPECT_EQ(b->parent(), &rig.levelView());

  // An obstacle whose part has no sprite renderer stops with an error.
  engine::GameObject* c = rig.world().Instantiate(*tmpl->root());
  // Bare comes after Body and Edge, so the error has to name the part that lacks a renderer, not
  // just the obstacle.
  rig.world().CreateObject("Bare", c);
  std::string error;
  EXPECT_FALSE(rig.converter().SetLetComponents(c, d, &error));
  EXPECT_NE(error.find("\"Bare\""), std::string::npos) << error;
}

TEST(LevelAuthoring, SpawnPlacesOneNeutralObstacleOfTheChosenKind) {
  LevelRig rig;
  PrepareAuthoring(rig);
  rig.converter().letType = Enums::LetType::Star;
  rig.converter().color = kTeal;
  std::string error;
  ASSERT_TRUE(rig.converter().Spawn(&error)) << error;
  ASSERT_EQ(rig.levelContainer().childCount(), 1u);
  engine::GameObject* obj = rig.levelContainer().child(0);
  EXPECT_EQ(obj->tag(), "Star");
  // Spawn replaces the template's own Spin with LetEmpty.
  EXPECT_EQ(obj->GetComponent<engine::Animator>()->controllerName(), "LetEmpty");
  EXPECT_EQ(obj->FindChild("Body")->GetComponent<engine::SpriteRenderer>()->color(), kTeal);

  rig.converter().letType = Enums::LetType::Heart;
  // PrepareAuthoring writes no Heart template, so the error must name the path that was tried.
  EXPECT_FALSE(rig.converter().Spawn(&error));
  EXPECT_NE(error.find("\"Prefabs/Heart\""), std::string::npos) << error;
}

TEST(LevelAuthoring, SetColorRecoloursThreeGenerationsOfTheReferenceLevel) {
  LevelRig rig;
  rig.Load();
  auto& s = *rig.world().activeScene();
  engine::GameObject* ref = s.CreateObject("Reference");
  // A chain of four, each the child of the one before, with Gen1 directly below the reference. One
  // generation more than SetColor reaches makes its limit visible.
  engine::GameObject* objs[4];
  engine::GameObject* parent = ref;
  for (int depth = 0; depth < 4; ++depth) {
    objs[depth] = s.CreateObject("Gen" + std::to_string(depth + 1), parent);
    objs[depth]->AddComponent<engine::SpriteRenderer>();
    parent = objs[depth];
  }
  // The reference gets a renderer too, so the test can show that the reference itself is left out.
  ref->AddComponent<engine::SpriteRenderer>();
  rig.converter().levelRef = ref;
  rig.converter().colorLevel = kTeal;
  rig.converter().SetColor();
  EXPECT_EQ(ref->GetComponent<engine::SpriteRenderer>()->color(), engine::Color::White());
  for (int depth = 0; depth < 3; ++depth)
    EXPECT_EQ(objs[depth]->GetComponent<engine::SpriteRenderer>()->color(), kTeal)
        << "generation " << depth + 1;
  // The fourth generation lies beyond the limit and keeps the default white.
  EXPECT_EQ(objs[3]->GetComponent<engine::SpriteRenderer>()->color(), engine::Color::White());
}

TEST(LevelAuthoring, PullLevelsLaysOutAllTwentyTemplatesSixApart) {
  LevelRig rig;
  // The child's height of 10 must not affect the layout, which is checked on the roots.
  rig.WriteAllLevels({{.name = "A", .y = 10}});
  rig.Load();
  rig.converter().PullLevels();
  for (int n = 1; n <= 20; ++n) {
    // Copies are found by their root's name, Level1 to Level20, which differ from the container's
    // plain "Level".
    engine::GameObject* copy = rig.world().Find("Level" + std::to_string(n));
    ASSERT_NE(copy, nullptr) << n;
    // x is 6 times the number, so Level1 stands at 6 and Level20 at 120, and no copy stands at 0.
    EXPECT_EQ(copy->transform().position(), (engine::Vec3{6.0f * static_cast<float>(n), 0, 0}));
  }
}
