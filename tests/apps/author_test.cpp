// The level authoring tool: its commands as a program (exit codes, files), and
// the level preview in process.

#include "apps/tools/author/Author.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "apps/tools/author/Preview.h"
#include "engine/Backends.h"
#include "game/GameSetup.h"
#include "game/core/App.h"
#include "game/core/ApplicationView.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelConverter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A copy of the built content without a level text file, to author in.
struct AuthorContent {
  // Fills a private copy of the content, so a test can break templates or levels without touching
  // the build's own. Sounds and Assets are not copied: LevelText() names a file that does not
  // exist, in a folder that does not exist either, until a test or the tool makes them.
  AuthorContent() {
    for (const char* folder : {"Scenes", "Prefabs", "Animation", "Sprites"})
      fs::copy(fs::path(TAPCLIMB_CONTENT) / folder, content / folder, fs::copy_options::recursive);
  }
  // Puts --content and the copied folder in front of the arguments, so the subcommand follows the
  // global option and every command works on this copy. The list is taken by value, so a table row
  // passed in keeps its own arguments unchanged.
  testing_support::ProcessResult Author(std::vector<std::string> args) {
    args.insert(args.begin(), {"--content", content.path().string()});
    return testing_support::RunProgram(TAPCLIMB_AUTHOR_BINARY, args);
  }
  // The one path shared by capture, which writes it, and by spawn-level and validate, which read
  // it. Line N of the file holds entry N.
  fs::path LevelText() const { return content / "Assets/Resources/Levels.txt"; }
  // Writes a minimal parent object holding the given obstacles and returns its path as a string,
  // ready to follow --from. The file lands in work, so the content folder holds nothing that
  // validate might stumble over.
  std::string Arrangement(const std::string& name, const Json& children) {
    const fs::path file = work / name;
    WriteFile(file, Json{{"name", "Arrangement"}, {"children", children}}.dump());
    return file.string();
  }
  // Two folders, because validate looks through the content: inputs and outputs of a test stay in
  // work, away from what is being checked.
  TempDir content, work;
};

// Builds one obstacle node the way a level file holds it: a reference to the kind's template plus
// its own placement. The kind serves as both name and template path, so it must match a file under
// Prefabs. Without a move the node has no components of its own.
Json Let(const std::string& kind, double x, double y, double angle = 0,
         const char* move = nullptr) {
  // The scale is uneven on purpose of the round trip: a spawn that lost the 1.25 would make the
  // second captured line differ from the first.
  Json n = {{"name", kind},
            {"template", "Prefabs/" + kind},
            {"position", {x, y, 0}},
            {"rotation", angle},
            {"scale", {1.25, 1, 1}}};
  // The outer braces make an array of one component and the inner pairs make the object in it. An
  // Animator entry here overrides the template's controller for this one obstacle.
  if (move)
    n["components"] = {
        {{"type", "Animator"}, {"controller", std::string("Animation/Let/") + move}}};
  return n;
}

TEST(AuthorTool, CaptureThenSpawnLevelThenCaptureGivesTheSameText) {
  AuthorContent a;
  // The heights come unsorted and with a tie: 30, 10, 10 and 20.25. Captured, the order is
  // Rectangle (10), BoxPainted (10), Heart (20.25), Star (30), which the type checks below rely
  // on.
  const std::string from = a.Arrangement(
      "one.json", {Let("Star", 1, 30, 30), Let("Rectangle", -1, 10, 0, "RectangleMove2"),
                   Let("BoxPainted", 1.5, 10), Let("Heart", 0, 20.25)});
  auto r = a.Author({"capture", "1", "--from", from});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = a.Author({"spawn-level", "1", "--out", (a.work / "spawned.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = a.Author({"capture", "2", "--from", (a.work / "spawned.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The lines are compared as raw text before any parsing, so number formatting and key order have
  // to agree too, not just the values.
  const std::vector<std::string> lines = ReadLines(a.LevelText());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], lines[0]);
  Json level = Json::parse(lines[0]);
  ASSERT_EQ(level["letDataList"].size(), 4u);
  // Sorted by height, the rectangle before the box it shares its height with.
  EXPECT_EQ(level["letDataList"][0]["type"], 0);
  // The controller is stored by its bare name, without the Animation/Let/ folder that the
  // arrangement gave it.
  EXPECT_EQ(level["letDataList"][0]["animatorController"], "RectangleMove2");
  EXPECT_EQ(level["letDataList"][1]["type"], 6);

  // Level 6 wraps onto entry 1 (entries 2 to 5 do not exist yet for 7 to 10).
  r = a.Author({"spawn-level", "6", "--out", (a.work / "six.json").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(a.work / "six.json"), ReadFile(a.work / "spawned.json"));
  // Levels reuse the entries in a cycle of five: level 8 falls on entry 3, as 8 - 5 = 3. The file
  // has two lines at this point, so the command fails instead of picking another entry.
  r = a.Author({"spawn-level", "8", "--out", (a.work / "eight.json").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("index error"), std::string::npos) << r.err;
}

// Spawn is run twice on the same --out file: the first run creates the arrangement and the second
// reads it back and adds to it. The result is then fed to capture, which shows that the two
// commands agree on the format.
TEST(AuthorTool, SpawnGrowsAnArrangementThatCaptureReads) {
  AuthorContent a;
  const std::string file = (a.work / "grow.json").string();
  ASSERT_EQ(a.Author({"spawn", "Star", "--color", "1,0,0,1", "--out", file}).exitCode, 0);
  // The same file again with another kind and colour. Two children afterwards, in the order Star
  // then Box, show that the first obstacle was kept and not overwritten.
  auto r = a.Author({"spawn", "Box", "--color", "0,0.5,0,1", "--out", file});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json doc = Json::parse(ReadFile(file));
  ASSERT_EQ(doc["children"].size(), 2u);
  // Each obstacle stays a reference to its kind's template with only what changed:
  // its parts' colour.
  const char* kinds[] = {"Star", "Box"};
  // JSON numbers compare by value, so the integers here also match a colour written as 1.0 or 0.0.
  const Json colours[] = {Json::array({1, 0, 0, 1}), Json::array({0, 0.5, 0, 1})};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(kinds[i]);
    // Children are matched to the two tables by index, so the order of spawning is part of what is
    // checked.
    const Json& node = doc["children"][i];
    EXPECT_EQ(node["template"], std::string("Prefabs/") + kinds[i]);
    EXPECT_FALSE(node.contains("tag")) << "the template's";
    EXPECT_FALSE(node.contains("components")) << node.dump();
    // Without this check an obstacle with no parts would pass, as the loop below would run zero
    // times.
    ASSERT_FALSE(node["children"].empty());
    // The whole component list is compared, so a part that also carried a copied sprite or
    // collider from the template would fail.
    for (const Json& part : node["children"])
      EXPECT_EQ(part["components"],
                Json::array({{{"type", "SpriteRenderer"}, {"color", colours[i]}}}))
          << part.dump();
  }
  r = a.Author({"capture", "1", "--from", file});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With neither obstacle given a controller, capture still fills the field, with LetEmpty. The
  // colour changes shape on the way: the array 0, 0.5, 0, 1 of a part becomes an object with the
  // keys r, g, b and a on its obstacle's record.
  Json level = Json::parse(ReadLines(a.LevelText()).at(0));
  EXPECT_EQ(level["letDataList"][0]["animatorController"], "LetEmpty");
  EXPECT_EQ(level["letDataList"][0]["color"], (Json{{"r", 1}, {"g", 0}, {"b", 0}, {"a", 1}}));
  EXPECT_EQ(level["letDataList"][1]["color"], (Json{{"r", 0}, {"g", 0.5}, {"b", 0}, {"a", 1}}));
}

// Covers the two commands that start from level files rather than from level text. Results go to
// --out, so the Level12 file read for comparison below is still the unedited one.
TEST(AuthorTool, SetColorAndPullLevelsWriteTheirResults) {
  AuthorContent a;
  const std::string out = (a.work / "recoloured.json").string();
  auto r = a.Author({"set-color", "0,0,1,1", "--level",
                     (a.content / "Prefabs/Levels/Level1.json").string(), "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json level = Json::parse(ReadFile(out));
  // An obstacle's part (second generation below the level) takes the colour.
  const Json& part = level["children"][0]["children"][0];
  // The renderer is searched for by type because its place among the part's components is not
  // fixed. A part without a SpriteRenderer leaves the flag false and fails.
  bool blue = false;
  for (const Json& c : part["components"])
    if (c["type"] == "SpriteRenderer") blue = c["color"] == Json::array({0, 0, 1, 1});
  EXPECT_TRUE(blue) << part.dump();
  // The obstacles stay references to their templates, with what they had and
  // the new colour only: the file grows by the colours, not by copies.
  const Json before = Json::parse(ReadFile(a.content / "Prefabs/Levels/Level12.json"));
  r = a.Author({"set-color", "0,0,1,1", "--level",
                (a.content / "Prefabs/Levels/Level12.json").string(), "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  level = Json::parse(ReadFile(out));
  // Must hold before the loop, which uses one index for both files.
  ASSERT_EQ(level["children"].size(), before["children"].size());
  for (std::size_t i = 0; i < before["children"].size(); ++i) {
    const Json& was = before["children"][i];
    const Json& now = level["children"][i];
    SCOPED_TRACE(was["name"].get<std::string>());
    EXPECT_EQ(now["template"], was["template"]);
    EXPECT_EQ(now["position"], was["position"]);
    // A missing key reads as null on both sides. An obstacle without a scale therefore passes,
    // while one that gained a scale it did not have, or lost the one it had, fails.
    EXPECT_EQ(now.value("scale", Json()), was.value("scale", Json()));
    EXPECT_EQ(now.value("components", Json()), was.value("components", Json()))
        << "the level's own overrides, as they were";
    for (const Json& p : now["children"]) {
      // One component with two keys, type and color, is the smallest override that can carry a
      // colour. A third key or a second component would mean that template data was copied into
      // the level.
      ASSERT_EQ(p["components"].size(), 1u) << p.dump();
      EXPECT_EQ(p["components"][0]["type"], "SpriteRenderer");
      EXPECT_EQ(p["components"][0].size(), 2u) << "its colour only: " << p.dump();
    }
  }

  r = a.Author({"pull-levels", "--out", (a.work / "all.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json all = Json::parse(ReadFile(a.work / "all.json"));
  ASSERT_EQ(all["children"].size(), 20u);
  // The levels are laid out side by side, 6 units apart, in number order: Level1 stands at x = 6
  // and Level20 at x = 120.
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(all["children"][n - 1]["name"], "Level" + std::to_string(n));
    EXPECT_EQ(all["children"][n - 1]["position"][0], 6.0 * n);
  }
}

// Separates the two kinds of failure: 2 when the command line itself is refused, 1 when an
// accepted command cannot do its work. Each row also needs a fragment in stderr, so the right code
// for the wrong reason does not pass.
TEST(AuthorTool, FailuresExitOneAndBadArgumentsExitTwo) {
  AuthorContent a;
  // This line does double duty. It must survive all the failing captures below unchanged, and as
  // it is not level text it is also the bad input for the spawn-level row.
  WriteFile(a.LevelText(), "kept\n");
  // The second obstacle uses the Star template but overrides its tag, and capture tells kinds by
  // tag, so it has no kind to record. The lambda is called on the spot because Let() takes no tag.
  const std::string cloud = a.Arrangement("cloud.json", {Let("Box", 0, 5), [] {
                                                           Json n = Let("Star", 0, 6);
                                                           n["tag"] = "Cloud";
                                                           return n;
                                                         }()});
  // The first nine rows exit 2: no subcommand, N below 1 or not a number, a missing option, an
  // unknown kind, a colour part above 1, and so on. The last five exit 1, among them preview 21,
  // since the levels end at Level20.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string fragment;
  } cases[] = {
      {{}, 2, "subcommand is required"},
      {{"capture", "0", "--from", cloud}, 2, "N"},
      {{"capture", "one", "--from", cloud}, 2, "N"},
      {{"capture", "1"}, 2, "--from"},
      {{"spawn", "Cloud", "--color", "1,1,1,1", "--out", "x.json"},
       2,
       "\"Cloud\" is no obstacle kind"},
      {{"spawn", "Box", "--color", "2,0,0,1", "--out", "x.json"}, 2, "--color"},
      {{"set-color", "red", "--level", "x.json"}, 2, "RGBA"},
      {{"preview", "1", "--headless"}, 2, "needs --frames"},
      {{"shuffle"}, 2, "shuffle"},
      {{"capture", "1", "--from", (a.work / "missing.json").string()}, 1, "missing.json"},
      {{"capture", "1", "--from", cloud}, 1, "names no obstacle kind"},
      {{"set-color", "1,0,0,1", "--level", (a.work / "nowhere.json").string()}, 1, "nowhere.json"},
      {{"preview", "21", "--headless", "--frames", "1"}, 1, "Level21.json"},
      // The level text file's line 1 is "kept": the message names the file and line.
      {{"spawn-level", "1", "--out", (a.work / "spawned.json").string()},
       1,
       a.LevelText().string() + ":1: LevelConverter.SpawnLevel: level 1 is not valid level text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    auto r = a.Author(c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
  }
  // Byte for byte what was written at the start: the refused and the failed captures alike left
  // the file alone.
  EXPECT_EQ(ReadFile(a.LevelText()), "kept\n");

  // A content folder without the authoring scene.
  TempDir empty;
  // Run directly instead of through Author(), which would put the full copy's --content in front.
  auto r = testing_support::RunProgram(TAPCLIMB_AUTHOR_BINARY,
                                       {"--content", empty.path().string(), "validate"});
  EXPECT_EQ(r.exitCode, 1);
  // This arrangement failed above because of a tag. Here the message has to name the scene file
  // that the content folder lacks.
  r = testing_support::RunProgram(TAPCLIMB_AUTHOR_BINARY, {"--content", empty.path().string(),
                                                           "capture", "1", "--from", cloud});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Authoring.json"), std::string::npos) << r.err;
}

// The level text file is read only when it is a file of its kind (a FIFO hung
// the tool), and every file the tool writes goes through a fresh temporary
// file: a link planted under its name (a stream followed it) is never written
// through.
TEST(AuthorTool, ReadsOnlyRegularFilesAndNeverWritesThroughAPlantedLink) {
  AuthorContent a;
  const std::string from = a.Arrangement("one.json", Json::array({Let("Star", 1, 30, 30)}));
  // Neither the content copy nor mkfifo makes this folder, so it has to exist first.
  fs::create_directories(a.LevelText().parent_path());
  // No process ever opens this FIFO for writing, so a plain blocking open for reading would wait
  // forever. The tool has to look at the type of the file before it opens it.
  ASSERT_EQ(::mkfifo(a.LevelText().c_str(), 0644), 0);
  // Both commands need the existing text: validate to check it, capture to keep the other lines
  // when it sets one. Both must give the same message.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"capture", "1", "--from", from}, {"validate"}}) {
    SCOPED_TRACE(args[0]);
    const auto r = a.Author(args);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(
        r.err.find(a.LevelText().string() + ": is a FIFO (named pipe), not a level text file"),
        std::string::npos)
        << r.err;
  }
  // Clears the name so that the first case below can create an ordinary level text file there.
  fs::remove(a.LevelText());

  const fs::path victim = a.work / "victim.txt";
  WriteFile(victim, "not the tool's");
  const fs::path spawned = a.work / "spawned.json";
  // The order of the rows matters: spawn-level 1 reads the entry that the capture row has just
  // written.
  struct Case {
    std::vector<std::string> args;
    fs::path written;
  } cases[] = {
      {{"capture", "1", "--from", from}, a.LevelText()},
      {{"spawn-level", "1", "--out", spawned.string()}, spawned},
      {{"spawn", "Box", "--color", "1,0,0,1", "--out", (a.work / "grown.json").string()},
       a.work / "grown.json"},
      {{"pull-levels", "--out", (a.work / "pulled.json").string()}, a.work / "pulled.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // += extends the file name itself, giving spawned.json.tmp beside spawned.json, where / would
    // give a path inside it. This has to match the temporary name the tool uses, or the link
    // stands where nothing is written.
    fs::path tmp = c.written;
    tmp += ".tmp";
    fs::create_symlink(victim, tmp);
    const auto r = a.Author(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Writing through the link would have replaced this text, even though the command itself
    // reports success.
    EXPECT_EQ(ReadFile(victim), "not the tool's");
    // symlink_status looks at the link itself. A plain exists(tmp) would follow a remaining link
    // to the victim and could not tell it from a leftover file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
    // The output has to be there as well, so a tool that merely gave up on finding the link would
    // not pass.
    EXPECT_FALSE(ReadFile(c.written).empty());
  }
}

// An obstacle template that includes a level template using that obstacle
// overflowed the stack of the game and of validate: both exit 1 naming the
// files of the cycle.
TEST(AuthorTool, ATemplateCycleStopsValidateAndTheGameNamingItsFiles) {
  // All the content is copied here, unlike in AuthorContent, because the game itself runs on it
  // too.
  TempDir content, data;
  fs::copy(TAPCLIMB_CONTENT, content.path(), fs::copy_options::recursive);
  const fs::path star = content / "Prefabs/Star.json";
  const fs::path level = content / "Prefabs/Levels/Level10.json";
  Json t = Json::parse(ReadFile(star));
  // Closes the loop: Star now includes Level10, and Level10 includes Star. Loading either one
  // without a check for cycles would never come to an end.
  t["children"].push_back({{"name", "Loop"}, {"template", "Prefabs/Levels/Level10"}});
  WriteFile(star, t.dump());
  const auto validate = testing_support::RunProgram(
      TAPCLIMB_AUTHOR_BINARY, {"--content", content.path().string(), "validate"});
  const auto game =
      testing_support::RunTapclimb({"--headless", "--frames", "10", "--content",
                                    content.path().string(), "--data-dir", data.path().string()});
  for (const auto* r : {&validate, &game}) {
    SCOPED_TRACE(r == &validate ? "validate" : "the game");
    EXPECT_EQ(r->exitCode, 1) << r->err;
    // The two file names are searched for from this position on, so a mention earlier in the
    // output does not count as part of the cycle's description.
    const std::size_t cycle = r->err.find("template cycle: ");
    ASSERT_NE(cycle, std::string::npos) << r->err;
    EXPECT_NE(r->err.find(star.string(), cycle), std::string::npos) << r->err;
    EXPECT_NE(r->err.find(level.string(), cycle), std::string::npos) << r->err;
  }
}

// The level text and the tool's template files reach the disk before they
// replace the old ones, and the rename reaches it too (the file, then the
// folder, are synced), as the game's save does: a power cut keeps the old file
// or the new one. The calls are seen through a preloaded library.
TEST(AuthorTool, WrittenFilesAreSyncedBeforeAndAfterTheirRename) {
  // The variable set below is inherited by the tool, where it loads the logging library ahead of
  // everything else. A sanitizer build stops at startup if its own runtime is not first.
  if (testing_support::UnderSanitizer()) GTEST_SKIP() << "a sanitizer's runtime must load first";
  AuthorContent a;
  const std::string from = a.Arrangement("one.json", Json::array({Let("Star", 1, 30, 30)}));
  const fs::path log = a.work / "sync.log";
  const fs::path spawned = a.work / "spawned.json";
  // As capture creates the level text, it has to run before spawn-level, which reads entry 1 from
  // it.
  struct Case {
    std::vector<std::string> args;
    fs::path written;
  } cases[] = {
      {{"capture", "1", "--from", from}, a.LevelText()},
      {{"spawn-level", "1", "--out", spawned.string()}, spawned},
  };
  ::setenv("TAPCLIMB_SYNC_LOG", log.c_str(), 1);
  ::setenv("LD_PRELOAD", TAPCLIMB_SYNC_LOG_LIBRARY, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Each case starts with no log, so calls made by an earlier command cannot satisfy this one.
    // On the first pass there is no file yet, and remove then does nothing.
    fs::remove(log);
    const auto r = a.Author(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    fs::path tmp = c.written;
    tmp += ".tmp";
    // For spawned.json this is: fsync of spawned.json.tmp, rename of it to spawned.json, fsync of
    // the work folder. Without the first, the new name could point at data that never reached the
    // disk; without the last, the rename itself could be lost.
    const std::vector<std::string> expected = {"fsync " + tmp.string(),
                                               "rename " + tmp.string() + " " + c.written.string(),
                                               "fsync " + c.written.parent_path().string()};
    const std::vector<std::string> lines = ReadLines(log);
    auto at = lines.begin();
    for (const std::string& e : expected) {
      // Each search starts where the last one ended, so the calls must come in this order, though
      // others may stand between them. Once one is missing, the search stays at the end and the
      // later ones are reported as well.
      at = std::find(at, lines.end(), e);
      EXPECT_NE(at, lines.end()) << "no \"" << e << "\" in order in:\n"
                                 << testing::PrintToString(lines);
    }
  }
  ::unsetenv("LD_PRELOAD");
  ::unsetenv("TAPCLIMB_SYNC_LOG");
}

TEST(AuthorTool, ValidateAcceptsTheShippedContentAndNamesEachProblemsFile) {
  auto ok = testing_support::RunProgram(TAPCLIMB_AUTHOR_BINARY,
                                        {"--content", TAPCLIMB_CONTENT, "validate"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  // Five entries, the same length as the cycle by which later levels reuse them.
  EXPECT_EQ(ReadLines(fs::path(TAPCLIMB_CONTENT) / "Assets/Resources/Levels.txt").size(), 5u);

  // All the damage goes into one copy and validate runs once, so it has to carry on after the
  // first problem and report every one of them.
  AuthorContent a;
  // An obstacle template tagged wrongly, a level out of order and too high, a
  // broken controller and level text lines that do not hold.
  Json star = Json::parse(ReadFile(a.content / "Prefabs/Star.json"));
  star["tag"] = "Starfish";
  WriteFile(a.content / "Prefabs/Star.json", star.dump());
  Json level = Json::parse(ReadFile(a.content / "Prefabs/Levels/Level2.json"));
  // Height 60 lies beyond the allowed range of 0 to 50, and as the first child it comes ahead of
  // lower obstacles.
  level["children"][0]["position"] = {0, 60, 0};
  WriteFile(a.content / "Prefabs/Levels/Level2.json", level.dump());
  // This is well-formed JSON whose states is a number, so a check that only parsed the file would
  // accept it.
  WriteFile(a.content / "Animation/Let/Broken.json", R"({"states": 3})");
  WriteFile(
      a.LevelText(),
      R"({"letDataList":[{"type":11,"pos":{"x":0,"y":20,"z":0},"rot":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":1,"y":1,"z":1},"animatorController":"Nope","color":{"r":1,"g":1,"b":1,"a":1},"index":0,"levelNum":0},{"type":11,"pos":{"x":0,"y":10,"z":0},"rot":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":1,"y":1,"z":1},"animatorController":"LetEmpty","color":{"r":1,"g":1,"b":1,"a":1},"index":0,"levelNum":0}]})"
      "\nnot level text\n");
  auto r = a.Author({"validate"});
  EXPECT_EQ(r.exitCode, 1);
  const std::string text = (a.content / "Assets/Resources/Levels.txt").string();
  for (const std::string& line :
       {(a.content / "Prefabs/Star.json").string() + ": the tag is \"Starfish\"",
        (a.content / "Prefabs/Levels/Level2.json").string() + ": obstacle",
        (a.content / "Animation/Let/Broken.json").string() + ": ",
        text + ":1: record 0: animation controller \"Animation/Let/Nope\"",
        text + ":1: record 1 at height 10 comes after one at 20",
        text + ":2: level 2 is not valid level text"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
  // Completes the Level2 check, whose entry in the list above stops at the word obstacle. The
  // records in the level text, at 20 and 10, are within the range.
  EXPECT_NE(r.err.find("outside 0 to 50"), std::string::npos) << r.err;
}

// What play would trip over: a moving obstacle whose placement and authored
// start disagree, an empty level text file, and a solid shape that reaches
// above the level's top of 50 (where the finishing flight passes), as it
// stands or in its animation; shapes that stay below, or only sense, are fine.
TEST(AuthorTool, ValidateFailsOnWhatPlayWouldTripOver) {
  // Returns an edit that adds a bar named Ceiling to Level1. The edit runs later, in the loop, so
  // it captures by value; the animation pointer stays valid because the callers pass string
  // literals. The bar goes in last, which keeps the level in order of height.
  auto withObstacle = [](const char* animation, float y, bool trigger) {
    return [=](AuthorContent& a) {
      Json level = Json::parse(ReadFile(a.content / "Prefabs/Levels/Level1.json"));
      Json n = {{"name", "Ceiling"}, {"template", "Prefabs/Rectangle"}, {"position", {0, y, 0}}};
      if (animation)
        n["components"] = {
            {{"type", "Animator"}, {"controller", std::string("Animation/Let/") + animation}}};
      // Bar is the template's own part, so this turns its collider into a trigger instead of
      // adding a second one. Were the solid collider still there, the last case could not be
      // valid.
      if (trigger)
        n["children"] = {
            {{"name", "Bar"}, {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}}}}}};
      level["children"].push_back(n);
      WriteFile(a.content / "Prefabs/Levels/Level1.json", level.dump());
    };
  };
  const std::string level1 = "Prefabs/Levels/Level1.json";
  // The numbers turn on the bar's half height of 0.16. At 49.9 its top is at 50.06 and fails; at
  // 49.5 it is at 49.66 and passes. RectangleMove5 carries that same lower bar up by a further
  // 0.6, to 50.26, so it fails only through its animation.
  struct Case {
    const char* what;
    std::function<void(AuthorContent&)> edit;
    std::string file, line;  // empty: valid
  } cases[] = {
      {"a mover placed apart from its start",
       [](AuthorContent& a) {
         // The obstacle keeps its x of -3.6 and only its height changes, to 25, while its
         // animation starts at 19.4. If no child had this name the edit would change nothing, and
         // the case would fail on its exit code.
         Json level = Json::parse(ReadFile(a.content / "Prefabs/Levels/Level12.json"));
         for (Json& c : level["children"])
           if (c["name"] == "PolygonPaintedMovement9") c["position"] = {-3.6, 25, 0};
         WriteFile(a.content / "Prefabs/Levels/Level12.json", level.dump());
       },
       "Prefabs/Levels/Level12.json",
       ": moving obstacle \"PolygonPaintedMovement9\" is placed at (-3.6, 25) but starts at "
       "(-3.6, 19.4)"},
      {"an empty level text file", [](AuthorContent& a) { WriteFile(a.LevelText(), ""); },
       "Assets/Resources/Levels.txt", ": holds no level text"},
      {"a bar whose top passes 50", withObstacle(nullptr, 49.9f, false), level1,
       ": obstacle \"Ceiling\" reaches height 50.06"},
      {"a bar that an animation lifts past 50", withObstacle("RectangleMove5", 49.5f, false),
       level1, ": obstacle \"Ceiling\" reaches height 50.26"},
      {"a bar below 50", withObstacle(nullptr, 49.5f, false), "", ""},
      {"a trigger bar past 50", withObstacle(nullptr, 49.9f, true), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so no edit carries over into the next one.
    AuthorContent a;
    // fs::copy makes no parent folders, and the content copy comes without this one.
    fs::create_directories(a.content / "Assets/Resources");
    fs::copy(fs::path(TAPCLIMB_CONTENT) / "Assets/Resources/Levels.txt", a.LevelText());
    // Comes after the copy, since one edit replaces the level text with an empty file, and
    // fs::copy refuses a target that already exists.
    c.edit(a);
    auto r = a.Author({"validate"});
    // A valid case has no message to look for, so the exit code alone decides it.
    if (c.line.empty()) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find((a.content / c.file).string() + c.line), std::string::npos) << r.err;
  }
}

// A level text whose obstacle comes out without its animation controller is an
// error: spawn-level names it, exits 1 and writes nothing.
TEST(AuthorTool, SpawnLevelFailsOnAnObstacleItCannotCompleteAndWritesNothing) {
  AuthorContent a;
  // One record, well formed apart from its controller: no file named Nope exists under
  // Animation/Let. The line therefore parses, and the failure comes only when the obstacle is
  // built.
  WriteFile(
      a.LevelText(),
      R"({"letDataList":[{"type":11,"pos":{"x":0,"y":20,"z":0},"rot":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":1,"y":1,"z":1},"animatorController":"Nope","color":{"r":1,"g":1,"b":1,"a":1},"index":0,"levelNum":0}]})"
      "\n");
  const fs::path out = a.work / "spawned.json";
  auto r = a.Author({"spawn-level", "1", "--out", out.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("no animation controller \"Animation/Let/Nope\""), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(a.LevelText().string() + ":1: 1 error (above); nothing is written"),
            std::string::npos)
      << r.err;
  // The output must not exist at all: an incomplete arrangement left here could be captured later
  // as if it were whole.
  EXPECT_FALSE(fs::exists(out));
}

// Runs the preview inside the test's own engine, so the placed objects can be counted. It goes
// through three states of one level file: as copied, one obstacle shorter, and unreadable.
TEST(AuthorPreview, PlacesTheLevelUnderTheLevelViewAndAgainWhenTheFileChanges) {
  AuthorContent a;
  fs::copy(fs::path(TAPCLIMB_CONTENT) / "Sounds", a.content / "Sounds",
           fs::copy_options::recursive);
  engine::EngineConfig config;
  config.contentRoot = a.content.path();
  testing_support::HeadlessEngine h(config);
  engine::AddEngineSystems(*h.engine);
  InstallGame(*h.engine);
  std::string error;
  ASSERT_TRUE(h.engine->scenes().LoadScene("MainScene", error)) << error;
  // The converter exists only once the scene has loaded, and the flag has to be set before the
  // first frame runs.
  h.world().FindObjectOfType<LevelConverter>()->showLevel = true;
  auto preview = std::make_unique<author::PreviewSystem>(3, 0.1);
  // The engine takes ownership in the next step, which empties the unique_ptr. This pointer is for
  // looking only and is valid as long as the engine keeps the system.
  author::PreviewSystem* p = preview.get();
  h.engine->AddSystem(std::move(preview));
  h.Frames(30);

  const Json level = Json::parse(ReadFile(a.content / "Prefabs/Levels/Level3.json"));
  // Thirty frames but one placement: an unchanged file is not placed again.
  ASSERT_EQ(p->placements(), 1);
  engine::GameObject* view = App::Instance->appView->levelView->gameObject();
  EXPECT_EQ(p->placed().size(), level["children"].size());
  // The streamer places nothing of its own in a preview.
  EXPECT_EQ(view->childCount(), level["children"].size());
  for (engine::GameObject* obj : p->placed()) EXPECT_EQ(obj->parent(), view);

  Json shorter = level;
  // One obstacle fewer makes the second placement visible in the count. If the old objects were
  // left in place, the view would hold both sets.
  shorter["children"].erase(shorter["children"].begin());
  WriteFile(a.content / "Prefabs/Levels/Level3.json", shorter.dump());
  // A rewrite soon after the copy could carry the same timestamp on a coarse file system. Moving
  // the time five seconds ahead makes the change certain to be noticed.
  fs::last_write_time(a.content / "Prefabs/Levels/Level3.json",
                      fs::file_time_type::clock::now() + std::chrono::seconds(5));
  h.Frames(10);
  EXPECT_EQ(p->placements(), 2);
  EXPECT_EQ(view->childCount(), shorter["children"].size());

  // A file that does not parse keeps the last placement.
  WriteFile(a.content / "Prefabs/Levels/Level3.json", "{");
  fs::last_write_time(a.content / "Prefabs/Levels/Level3.json",
                      fs::file_time_type::clock::now() + std::chrono::seconds(10));
  // The file has changed again, so the preview tries to read it. The unchanged count of children
  // below shows that the old objects are not removed before the new text has parsed.
  h.Frames(10);
  EXPECT_EQ(p->placements(), 2);
  EXPECT_EQ(view->childCount(), shorter["children"].size());
}

TEST(AuthorPreview, RunsHeadlessAsAProgram) {
  // Both runs use this folder, one after the other, so neither touches the player's own save.
  TempDir data;
  auto r = testing_support::RunProgram(TAPCLIMB_AUTHOR_BINARY,
                                       {"--content", TAPCLIMB_CONTENT, "preview", "2", "--headless",
                                        "--frames", "20", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A source tree has no sounds (the build generates them): they come from the build.
  AuthorContent source;
  // Guards the point of the second run: if the copy ever included Sounds, the fallback would no
  // longer be exercised.
  ASSERT_FALSE(fs::exists(source.content / "Sounds"));
  r = source.Author(
      {"preview", "2", "--headless", "--frames", "20", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A second check beside the exit code: the sounds must really have been found, not just done
  // without.
  EXPECT_EQ(r.err.find("missing resource"), std::string::npos) << r.err;
}

}  // namespace
