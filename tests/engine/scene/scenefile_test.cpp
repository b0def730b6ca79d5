/*
 * Checks how scene and template JSON becomes objects, and how input that cannot be loaded is
 * refused. Tests write content files, load them through the scene loader or the resource cache,
 * then look at the resulting objects or search the error text for fragments. Besides building,
 * overriding and reference lookup, the tests cover template cycles, nesting limits, path
 * normalization and the lifetime of cached assets. A failed load must say which file is at fault
 * and leave the world without a new scene.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "engine/assets/Template.h"
#include "tests/engine/scene/TestComponents.h"
#include "tests/support/TestSupport.h"

using test_components::Recorder;

namespace {

// GoogleTest builds a new fixture for each test, so content, cache and world start afresh. The
// component types must be registered before a load, because a file names them by text and an
// unregistered name is an error, as the UnknownType case shows.
struct SceneFiles : ::testing::Test {
  testing_support::HeadlessEngine h;
  void SetUp() override { test_components::RegisterTestComponents(h.engine->registry()); }
};

TEST_F(SceneFiles, BuildsObjectsFieldsReferencesAndTemplates) {
  // The template sets both label and count. The node C below gives only a count, so the test can
  // tell a merged component (label kept, count 8) from one that was replaced.
  h.AddContent("Prefabs/Thing.json", R"({"name": "Thing", "tag": "Kind",
      "components": [{"type": "Recorder", "label": "from-template", "count": 7}]})");
  std::string error;
  // A refers to Root/B and Root/C, which come later in the list, so references can only be
  // resolved once the whole tree exists. The target field wants an object and the peer field a
  // Recorder, yet both are written as an object path.
  ASSERT_TRUE(h.LoadScene("S", R"({"objects": [
      {"name": "Root", "children": [
        {"name": "A", "position": {"x": 1, "y": 2, "z": 3}, "rotation": 90,
         "components": [{"type": "Recorder", "label": "a", "speed": 2.5, "target": "Root/B",
                         "peer": "Root/C", "numbers": [4, 5]}]},
        {"name": "B", "active": false},
        {"template": "Prefabs/Thing", "name": "C", "components": [{"type": "Recorder", "count": 8}]}
      ]}]})",
                          &error))
      << error;
  engine::World& w = h.world();
  engine::GameObject* a = w.Find("A");
  ASSERT_NE(a, nullptr);
  auto* r = a->GetComponent<Recorder>();
  EXPECT_EQ(r->label, "a");
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_EQ(r->numbers, (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(a->transform().localPosition(), (engine::Vec3{1, 2, 3}));
  // A single number as rotation is an angle in degrees about Z. It is read back through EulerZ,
  // hence the tolerance.
  EXPECT_NEAR(a->transform().rotation().EulerZ(), 90, 1e-4);
  ASSERT_TRUE(r->target);
  EXPECT_EQ(r->target->name(), "B") << "references reach inactive objects too";
  engine::GameObject* c = w.Find("C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->tag(), "Kind");
  auto* rc = c->GetComponent<Recorder>();
  EXPECT_EQ(rc->label, "from-template");
  EXPECT_EQ(rc->count, 8) << "a node overrides the fields of its template's component";
  // Comparing with rc shows that the path led to the component on C itself, the one merged from
  // template and node.
  EXPECT_EQ(r->peer.get(), rc);
}

// Below a node made from a template, a child node named after one of the
// template's children (without a template of its own) changes that child, once;
// every other child node adds a child.
TEST_F(SceneFiles, ChildNodesOfATemplateNodeOverrideTheTemplatesChildrenByName) {
  h.AddContent("Prefabs/Part.json", R"({"name": "Part",
      "components": [{"type": "Recorder", "label": "part"}]})");
  h.AddContent("Prefabs/Pair.json", R"({"name": "Pair", "children": [
      {"name": "Left", "position": [-1, 0, 0], "components": [{"type": "Recorder", "count": 1}],
       "children": [{"name": "Tip", "components": [{"type": "Recorder", "count": 5}]}]},
      {"name": "Right", "position": [1, 0, 0], "components": [{"type": "Recorder", "count": 2}]}]})");
  std::string error;
  // Traced in order: the first Right and the first Left change the template's children, and Left
  // passes its own children on to Tip in the same way. The second Right finds its name already
  // used up and is added. The last Left has a template of its own, so it is added too, as is
  // Extra, whose name matches nothing.
  ASSERT_TRUE(h.LoadScene("S", R"({"objects": [
      {"name": "P", "template": "Prefabs/Pair", "children": [
        {"name": "Right", "components": [{"type": "Recorder", "count": 20}]},
        {"name": "Left", "position": [-3, 0, 0],
         "children": [{"name": "Tip", "components": [{"type": "Recorder", "count": 50}]}]},
        {"name": "Right", "components": [{"type": "Recorder", "count": 99}]},
        {"name": "Left", "template": "Prefabs/Part"},
        {"name": "Extra"}]}]})",
                          &error))
      << error;
  engine::GameObject* p = h.world().Find("P");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> names;
  for (engine::GameObject* c : p->children()) names.push_back(c->name());
  // The template's children come first in the template's order, although the scene lists Right
  // before Left; added children follow in the order of the scene file.
  EXPECT_EQ(names, (std::vector<std::string>{"Left", "Right", "Right", "Left", "Extra"}));
  // Dereferences the component without a check, so it may only be given children that carry a
  // Recorder; Extra has none.
  auto count = [](engine::GameObject* o) { return o->GetComponent<Recorder>()->count; };
  EXPECT_EQ(count(p->child(0)), 1) << "unchanged fields stay the template's";
  EXPECT_EQ(p->child(0)->transform().localPosition(), (engine::Vec3{-3, 0, 0}));
  EXPECT_EQ(count(p->child(0)->child(0)), 50) << "overrides reach grandchildren";
  // Still one child: the Tip node changed the existing Tip instead of adding a second.
  EXPECT_EQ(p->child(0)->childCount(), 1u);
  EXPECT_EQ(count(p->child(1)), 20);
  EXPECT_EQ(count(p->child(2)), 99) << "a second node of the name adds a child";
  EXPECT_EQ(p->child(3)->GetComponent<Recorder>()->label, "part") << "a template node adds one";
}

// Every bad input names the file, the place in it and the problem.
struct BadCase {
  // Also becomes the last part of the test's name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  const char* json;
  // Each fragment is searched for on its own, so their order in the message is not checked.
  std::vector<std::string> expected;  // fragments of the message
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

// SceneFiles already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadSceneFiles : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneFiles, ReportFileAndPlace) {
  // Written for every case but used only by BrokenTemplate: the file itself is well-formed JSON
  // and fails because no component type "Nope" is registered.
  h.AddContent("Prefabs/Broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
  std::string error;
  EXPECT_FALSE(h.LoadScene("Bad", GetParam().json, &error));
  // Holds for BrokenTemplate as well, so an error inside a template has to name the scene that
  // uses it along with the template's own file.
  EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
  for (const auto& fragment : GetParam().expected)
    EXPECT_NE(error.find(fragment), std::string::npos)
        << "missing \"" << fragment << "\" in: " << error;
  EXPECT_TRUE(h.world().scenes().empty()) << "a failed load adds nothing";
}

// The cases run from text that is no JSON, through wrong types and unknown names, to values that
// parse but do not fit. List places count from 0, so the "x" in [1, "x"] is numbers[1]. The two
// range cases are valid as double but not as float: 1e39 lies above the largest float, about
// 3.4e38, and -1e300 far below the smallest.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFiles,
    ::testing::Values(
        BadCase{
            "MalformedJson", R"({"objects": [ {"name": "A",, } ]})", {"malformed JSON", "byte"}},
        BadCase{"UnknownType",
                R"({"objects": [{"name": "A", "components": [{"type": "Frobnicator"}]}]})",
                {"objects[0] \"A\"", "unknown component type \"Frobnicator\""}},
        BadCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "colour": 1}]}]})",
            {"(Recorder)", "colour", "no such field"}},
        BadCase{
            "WrongFieldType",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "count": "three"}]}]})",
            {"field count", "expected an integer"}},
        BadCase{
            "WrongListElement",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1, "x"]}]}]})",
            {"numbers[1]", "expected an integer"}},
        BadCase{
            "UnresolvedReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "target": "A/Nowhere"}]}]})",
            {"field target", "\"A/Nowhere\" resolves to nothing"}},
        BadCase{
            "ReferenceToWrongComponent",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "peer": "B"}]}, {"name": "B"}]})",
            {"field peer", "has no Recorder component"}},
        BadCase{"MissingTemplate",
                R"({"objects": [{"template": "Prefabs/Missing", "name": "X"}]})",
                {"objects[0] \"X\"", "missing resource \"Prefabs/Missing\""}},
        BadCase{"BrokenTemplate",
                R"({"objects": [{"template": "Prefabs/Broken", "name": "X"}]})",
                {"Broken.json", "unknown component type \"Nope\""}},
        BadCase{"BadVector",
                R"({"objects": [{"name": "A", "position": [1]}]})",
                {"position", "array of 2 to 3"}},
        BadCase{"UnknownNodeKey",
                R"({"objects": [{"name": "A", "colour": 3}]})",
                {"unknown member \"colour\""}},
        BadCase{"NoName", R"({"objects": [{"tag": "X"}]})", {"objects[0]", "needs a \"name\""}},
        BadCase{"Truncated",
                R"({"objects": [{"name": "A", "components": [{"type": "Reco)",
                {"malformed JSON", "byte"}},
        BadCase{
            "ObjectsNotAList", R"({"objects": {"name": "A"}})", {"\"objects\" must be an array"}},
        BadCase{"NameNotText",
                R"({"objects": [{"name": 5}]})",
                {"objects[0]", "\"name\" must be a string"}},
        BadCase{"ActiveNotBoolean",
                R"({"objects": [{"name": "A", "active": "yes"}]})",
                {"\"active\" must be a boolean"}},
        BadCase{"ChildrenNotAList",
                R"({"objects": [{"name": "A", "children": {}}]})",
                {"\"children\" must be an array"}},
        BadCase{"ScaleBeyondFloatRange",
                R"({"objects": [{"name": "A", "scale": 1e39}]})",
                {"objects[0] \"A\"", "scale", "out of range"}},
        BadCase{"RotationBeyondFloatRange",
                R"({"objects": [{"name": "A", "rotation": -1e300}]})",
                {"rotation", "out of range"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A template file loaded on its own: corrupt, cut short or of the wrong types.
TEST_F(SceneFiles, BadTemplateFilesNameTheFileAndTheProblem) {
  struct Case {
    const char* name;
    const char* text;
    // One piece of the expected message; the file name is checked separately for each case.
    const char* fragment;
  } cases[] = {
      {"Empty", "", "malformed JSON"},
      {"Truncated", R"({"name": "T", "children": [{"name": "C")", "malformed JSON at byte"},
      {"NotAnObject", R"(["T"])", "root: an object node must be a JSON object"},
      {"TagNotText", R"({"name": "T", "tag": 3})", "\"tag\" must be a string"},
      {"ComponentsNotAList", R"({"name": "T", "components": {"type": "Recorder"}})",
       "\"components\" must be an array"},
      {"ComponentWithoutType", R"({"name": "T", "components": [{"label": "x"}]})",
       "needs a \"type\""},
      {"FieldOfTheWrongType",
       R"({"name": "T", "components": [{"type": "Recorder", "speed": "x"}]})",
       "field speed: is a string, expected a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a path of its own, such as Prefabs/BadEmpty, so no result for an earlier case
    // can answer for a later one.
    const std::string path = std::string("Prefabs/Bad") + c.name;
    // Load takes the path without an extension, while the file on disk and the error message carry
    // ".json".
    h.AddContent(path + ".json", c.text);
    std::string error;
    EXPECT_EQ(h.engine->resources().Load<engine::Template>(path, &error), nullptr);
    EXPECT_NE(error.find(path + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos)
        << "missing \"" << c.fragment << "\" in: " << error;
  }
}

// A template that includes itself, directly or through others, overflowed the
// stack: the load stops at the cycle and names every file of it. A template
// used twice on one path (a diamond) is no cycle.
TEST_F(SceneFiles, TemplateCyclesAreRefusedNamingEveryFileOfTheCycle) {
  // Writes a template whose includes sit two levels down, below a child named Deeper, so a cycle
  // is found only if the whole tree is followed and not just the direct children. With no includes
  // the inner list is empty, which makes a plain leaf.
  auto node = [](const std::string& name, const std::vector<std::string>& includes) {
    std::string kids;
    for (const std::string& t : includes)
      kids += std::string(kids.empty() ? "" : ",") + R"({"name": "Part", "template": "Prefabs/)" +
              t + "\"}";
    return R"({"name": ")" + name + R"(", "children": [{"name": "Deeper", "children": [)" + kids +
           "]}]}";
  };
  struct Case {
    const char* name;
    // Every key becomes a file; the names differ between cases because all cases share one content
    // folder and one cache.
    std::map<std::string, std::vector<std::string>> files;  // template -> what it includes
    std::string first;                                      // the one loaded
    std::vector<std::string> cycle;                         // empty: loads
  };
  // In the third case loading starts at RingB and goes on to RingC and RingA. RingA includes Leaf,
  // which finishes, and then RingB, which is still being loaded: that closes the cycle. In the
  // diamond, Base is reached twice, but the first visit has ended before the second begins, so it
  // must load.
  const Case cases[] = {
      {"itself", {{"SelfA", {"SelfA"}}}, "SelfA", {"SelfA"}},
      {"a pair", {{"PairA", {"PairB"}}, {"PairB", {"PairA"}}}, "PairA", {"PairA", "PairB"}},
      {"three, entered midway",
       {{"RingA", {"Leaf", "RingB"}}, {"RingB", {"RingC"}}, {"RingC", {"RingA"}}, {"Leaf", {}}},
       "RingB",
       {"RingA", "RingB", "RingC"}},
      {"a diamond",
       {{"Top", {"Left", "Right"}}, {"Left", {"Base"}}, {"Right", {"Base"}}, {"Base", {}}},
       "Top",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, includes] : c.files)
      h.AddContent("Prefabs/" + name + ".json", node(name, includes));
    const std::string& first = c.first;
    std::string error;
    const auto loaded = h.engine->resources().Load<engine::Template>("Prefabs/" + first, &error);
    if (c.cycle.empty()) {
      EXPECT_NE(loaded, nullptr) << error;
      continue;
    }
    EXPECT_EQ(loaded, nullptr);
    EXPECT_NE(error.find("template cycle"), std::string::npos) << error;
    // The message has to hold the full path of each file below the content root, not just the
    // template's name.
    for (const std::string& file : c.cycle)
      EXPECT_NE(error.find((h.engine->resources().root() / "Prefabs" / (file + ".json")).string()),
                std::string::npos)
          << file << " in: " << error;
    // Matters for the third case: Leaf is loaded on the way round but is not part of the ring, so
    // listing every file visited would be wrong.
    EXPECT_EQ(error.find("Leaf.json"), std::string::npos) << "no file outside the cycle: " << error;
    // A scene that uses the template gets the same message.
    EXPECT_FALSE(h.LoadScene(
        "UsesCycle", R"({"objects": [{"name": "X", "template": "Prefabs/)" + first + "\"}]}",
        &error));
    EXPECT_NE(error.find("template cycle"), std::string::npos) << error;
  }
}

// Objects nested deeper than 256 (far deeper than any real scene) are refused
// with the file and the object path; the cost stays linear in the file (the
// path text of each level used to be copied into the next: 20,000 levels took
// 8.6 GB and overflowed the stack). The depth counts objects brought in by
// templates too.
TEST_F(SceneFiles, NestingDeeperThan256ObjectsIsRefusedWithTheObjectPath) {
  // Builds one object inside another, named N0 to N(depth-1). The innermost text is spliced into
  // the last object after its name, so it must begin with a comma. For example, chain(2) gives N0
  // with a children list that holds N1, and N1 has no list of its own.
  auto chain = [](int depth, const std::string& innermost = "") {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open +=
          R"({"name": "N)" + std::to_string(i) + "\"" + (i + 1 < depth ? R"(, "children": [)" : "");
      close = (i + 1 < depth ? "]}" : "") + close;
    }
    return open + innermost + "}" + close;
  };
  // 200 levels are within the limit when the template stands alone; only its place in a scene can
  // make it too deep.
  h.AddContent("Prefabs/Tall.json", chain(200));
  struct Case {
    const char* name;
    std::string scene;
    std::vector<std::string> fragments;  // empty: loads
  };
  // The limit is inclusive: 256 objects, N0 to N255, load, and N256 is the first one refused. In
  // the last case T is the 61st object and also the root of the template, so the path would reach
  // 60 + 200 = 260. The error is expected at T, with the template's name and its height of 200,
  // not at some object within the template.
  const Case cases[] = {
      {"256 deep", R"({"objects": [)" + chain(256) + "]}", {}},
      {"257 deep",
       R"({"objects": [)" + chain(257) + "]}",
       {"Deep.json: objects[0] \"N0\" > children[0] \"N1\" > children[0] \"N2\" > ",
        " more) > children[0] \"N254\" > children[0] \"N255\" > children[0] \"N256\": objects nest "
        "deeper than 256"}},
      {"20,000 deep",
       R"({"objects": [)" + chain(20000) + "]}",
       {"Deep.json: objects[0] \"N0\"", "children[0] \"N256\": objects nest deeper than 256"}},
      {"a tall template placed deep",
       R"({"objects": [)" +
           chain(60, R"(, "children": [{"name": "T", "template": "Prefabs/Tall"}])") + "]}",
       {"children[0] \"T\": objects nest deeper than 256", "Prefabs/Tall", "200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const bool loaded = h.LoadScene("Deep", c.scene, &error);
    // An empty fragment list marks a case that must load, so one comparison covers both outcomes.
    EXPECT_EQ(loaded, c.fragments.empty()) << error;
    for (const std::string& f : c.fragments)
      EXPECT_NE(error.find(f), std::string::npos)
          << "missing \"" << f << "\" in: " << error.substr(0, 2000);
    // Written out in full, 257 steps of about 20 characters each would pass 5,000. The expected
    // text above keeps the first three and the last three steps and counts the others.
    EXPECT_LT(error.size(), 2000u) << "the middle of a long path is left out";
    // Clears the world without running a frame, so the scene of a case that loads is gone before
    // the next case starts. The loop ends only when no scene is left.
    while (!h.world().scenes().empty()) {
      h.world().UnloadScene(h.world().scenes().front().get());
      h.world().RemoveDestroyed();
    }
  }
}

// The same 20,000 levels within a small memory limit: refused, not aborted.
TEST_F(SceneFiles, DeepNestingIsRefusedWithinBoundedMemory) {
  // AddressSanitizer, for one, reserves far more virtual memory than the limit set below, so the
  // child would fail before it reached the loader.
  if (testing_support::UnderSanitizer()) GTEST_SKIP() << "an address-space limit breaks sanitizers";
  std::string deep;
  // Each level costs 29 bytes of text, 27 to open and 2 to close, so the file is about 580 KB and
  // by itself fits easily into the limit.
  for (int i = 0; i < 20000; ++i) deep += R"({"name": "N", "children": [)";
  deep += R"({"name": "Leaf"})";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  h.AddContent("Scenes/Deep.json", R"({"objects": [)" + deep + "]}");
  // The limit applies to a child process, so running out of memory or stack cannot take the test
  // program down. An expectation that failed in there would not reach this process, so the result
  // travels as the exit code and the message through stderr.
  const auto r = testing_support::RunInChild(
      [&] {
        std::string error;
        const bool loaded = h.engine->scenes().LoadScene("Deep", error);
        std::fprintf(stderr, "%s", error.c_str());
        // 0 only for a refusal with the nesting message; a load that succeeds, or fails for
        // another reason, gives 1.
        return !loaded && error.find("nest deeper than 256") != std::string::npos ? 0 : 1;
      },
      {.addressSpaceBytes = 1ull << 30});
  // A child that crashed or aborted is caught here too, since it never returns 0.
  EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
}

// A document of nothing but brackets is refused before it is built.
TEST_F(SceneFiles, JsonNestedBeyondAnyObjectPathIsRefusedAtItsByte) {
  // The brackets are never closed, so the message also shows that reading stops at the depth limit
  // and not at the end of the text: 100,000 may be open and the next one, byte 100001, is refused.
  // The 20,000 nested objects above use about two levels each, some 40,000, and so stay below this
  // limit and get the object message.
  h.AddContent("Scenes/Brackets.json", std::string(300000, '['));
  std::string error;
  EXPECT_FALSE(h.engine->scenes().LoadScene("Brackets", error));
  EXPECT_NE(error.find("Brackets.json: malformed JSON at byte 100001: nested deeper than 100000"),
            std::string::npos)
      << error;
}

// A template path that names a FIFO or a folder is no missing file: the reader says what it is.
TEST_F(SceneFiles, ATemplateThatIsNoFileIsNamedForWhatItIs) {
  const auto root = h.engine->resources().root();
  std::filesystem::create_directories(root / "Prefabs");
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here, so
  // a reader that opened it like a file would hang this test. The folder above must exist first,
  // because mkfifo creates no parent folders.
  ASSERT_EQ(::mkfifo((root / "Prefabs/Pipe.json").c_str(), 0644), 0);
  std::filesystem::create_directories(root / "Prefabs/Folder.json");
  for (const char* name : {"Pipe", "Folder"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_EQ(h.engine->resources().Load<engine::Template>(std::string("Prefabs/") + name, &error),
              nullptr);
    // Ends at "is a " so that one check fits both kinds; the exact word for each is left open.
    EXPECT_NE(error.find(std::string(name) + ".json: is a "), std::string::npos) << error;
    EXPECT_NE(error.find("not a template file"), std::string::npos) << error;
  }
}

TEST_F(SceneFiles, MissingSceneFileIsReported) {
  std::string error;
  // Asks the scene loader directly by name; h.LoadScene also takes the scene's text and so could
  // not stand for a missing file.
  EXPECT_FALSE(h.engine->scenes().LoadScene("Nowhere", error));
  EXPECT_NE(error.find("Nowhere.json"), std::string::npos) << error;
}

TEST_F(SceneFiles, ResourcePathsCannotLeaveTheContentFolder) {
  std::string error;
  // The refusal must be about the path itself and not report a missing file.
  EXPECT_EQ(h.engine->resources().Load<engine::Template>("../secret", &error), nullptr);
  EXPECT_NE(error.find("leaves the content folder"), std::string::npos) << error;
  // The literal holds a single backslash. It counts as a separator, and a separator at the end is
  // dropped.
  EXPECT_EQ(engine::Resources::Normalize("Sounds\\"), std::optional<std::string>("Sounds"));
  // The empty segment between two slashes and the "." segment both vanish.
  EXPECT_EQ(engine::Resources::Normalize("Prefabs//Levels/./Level3"),
            std::optional<std::string>("Prefabs/Levels/Level3"));
}

// The lookup takes a path as it stands only where normalizing would not change it.
TEST(ResourcePaths, AreTakenAsTheyStandOnlyWhenAlreadyNormal) {
  // A path is normal if it is not empty, has no slash at either end, no empty, "." or ".." segment
  // and no backslash. A dot within a name, as in b.c, does no harm.
  const struct {
    const char* path;
    bool normal;
  } cases[] = {
      {"Prefabs/Levels/Level3", true},
      {"Sounds", true},
      {"a/b.c/d", true},
      {"", false},
      {"Sounds/", false},
      {"/Sounds", false},
      {"Prefabs//Levels", false},
      {"Prefabs/./Levels", false},
      {"Prefabs/../x", false},
      {"..", false},
      {".", false},
      {"Prefabs\\Levels", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::Resources::IsNormalized(c.path), c.normal) << c.path;
    // This is what allows the lookup to skip normalizing: for a path that counts as normal,
    // Normalize has to return the same text.
    if (c.normal) {
      EXPECT_EQ(engine::Resources::Normalize(c.path), std::optional<std::string>(c.path));
    }
  }
}

// The same asset whichever way its path is written, and a cached one by a normal path.
TEST_F(SceneFiles, ACachedAssetIsFoundByItsPathWrittenEitherWay) {
  h.AddContent("Prefabs/Set/One.json", R"({"name": "One"})");
  // This first load uses the untidy spelling, so the asset must be cached under its normalized
  // path for the later two to find it.
  auto first = h.engine->resources().Load<engine::Template>("Prefabs\\Set//One");
  ASSERT_NE(first, nullptr);
  // Equal pointers mean the same cached asset; a second read of the file would give another
  // object, as the eviction test below shows.
  EXPECT_EQ(h.engine->resources().Load<engine::Template>("Prefabs/Set/One"), first);
  EXPECT_EQ(h.engine->resources().Load<engine::Template>("Prefabs/./Set/One"), first);
}

// A kept asset stays what Load gives until the cache forgets it.
TEST_F(SceneFiles, TheCacheGenerationChangesOnlyWhenACachedAssetIsForgotten) {
  h.AddContent("Prefabs/Set/One.json", R"({"name": "One"})");
  h.AddContent("Prefabs/Set/Two.json", R"({"name": "Two"})");
  auto& resources = h.engine->resources();
  auto one = resources.Load<engine::Template>("Prefabs/Set/One");
  ASSERT_NE(one, nullptr);
  const std::uint64_t kept = resources.generation();
  // Adding an asset, like finding one again, leaves the generation as it was, so code that
  // remembers the number can go on using what it got from Load.
  ASSERT_NE(resources.Load<engine::Template>("Prefabs/Set/Two"), nullptr);
  EXPECT_EQ(resources.Load<engine::Template>("Prefabs/Set/One"), one);
  EXPECT_EQ(resources.generation(), kept);
  resources.Evict("Prefabs/Set/One");
  EXPECT_NE(resources.generation(), kept);
  const std::uint64_t evicted = resources.generation();
  // After the eviction the file is read again and yields a new object. Two is still cached as
  // well, so Clear has something to forget.
  EXPECT_NE(resources.Load<engine::Template>("Prefabs/Set/One"), one);
  resources.Clear();
  EXPECT_NE(resources.generation(), evicted);
}

TEST_F(SceneFiles, LoadingAFolderReturnsItsEntriesSortedByName) {
  // Created out of order, so a sorted result cannot simply be the order in which the files were
  // written.
  for (const char* n : {"Zeta", "Alpha", "Mid"})
    h.AddContent(std::string("Prefabs/Set/") + n + ".json",
                 std::string(R"({"name": ")") + n + "\"}");
  h.AddContent("Prefabs/Set/readme.txt", "not a template");
  // The folder path is normalized like a single asset's: backslashes and the one at the end are
  // accepted. The text file is passed over without an error, which leaves three entries.
  auto all = h.engine->resources().LoadAll<engine::Template>("Prefabs\\Set\\");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "Alpha");
  EXPECT_EQ(all[1]->name(), "Mid");
  EXPECT_EQ(all[2]->name(), "Zeta");
}

}  // namespace
