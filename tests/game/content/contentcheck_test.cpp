// The start-up content check, through the game binary: each row breaks one
// thing in a copy of the real content and expects exit code 1 before the first
// frame with a message naming the file and the missing piece; the real content
// and the demo scene still run.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A copy of the built content; the generated sounds are linked, not copied.
class ContentCopy {
 public:
  // A directory is visited before what it holds, so the target folder exists by the time its files
  // are copied or linked. The filesystem calls throw on failure, so a copy that could not be
  // finished ends the test before the game is run.
  ContentCopy() {
    // Must be an absolute path: the sound links store it as their target, and a relative target
    // would be resolved from the link's own folder.
    const fs::path from = TAPCLIMB_CONTENT;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      const fs::path to = root() / fs::relative(entry.path(), from);
      // Sounds are shared with the built content through links, so a row may remove one but must
      // not write to it: an ordinary write follows the link and would change the built file for
      // every later test.
      if (entry.is_directory())
        fs::create_directories(to);
      else if (entry.path().extension() == ".ogg")
        fs::create_symlink(entry.path(), to);
      else
        fs::copy_file(entry.path(), to);
    }
  }
  // The folder has to be called "content", because the rows look for messages such as
  // "content/Scenes/MainScene.json: missing", which match the tail of the full path given to the
  // game.
  fs::path root() const { return dir_.path() / "content"; }
  // Sits beside the content in the same temporary directory, so a run does not pick up data saved
  // by a test with another copy.
  fs::path data() const { return dir_.path() / "data"; }

  Json Read(const std::string& rel) const {
    return Json::parse(testing_support::ReadFile(root() / rel));
  }
  // Const because only the files on disk change. The ordered JSON type keeps the members in the
  // order they were read, so a rewritten file differs from the original in the edit and in layout.
  void Write(const std::string& rel, const Json& doc) const {
    testing_support::WriteFile(root() / rel, doc.dump(1));
  }
  // The file is rewritten only after fn returns. If a helper throws because a node is not found,
  // the copy stays as it was and the test fails on the exception.
  void Edit(const std::string& rel, const std::function<void(Json&)>& fn) const {
    Json doc = Read(rel);
    fn(doc);
    Write(rel, doc);
  }
  void EditScene(const std::function<void(Json&)>& fn) const { Edit("Scenes/MainScene.json", fn); }
  // fs::remove returns false for a path that does not exist, so a row with an outdated name fails
  // here too. The assertion leaves only this function, and the test goes on. For a sound, the link
  // goes and the built file stays.
  void Remove(const std::string& rel) const { ASSERT_TRUE(fs::remove(root() / rel)) << rel; }

 private:
  testing_support::TempDir dir_;
};

// The node at "App/Views/MainCamera" in a scene document (by child names).
Json& NodeAt(Json& doc, const std::string& path) {
  // The top level is listed under "objects" and each deeper level under "children". For
  // "App/Views" the first pass takes characters 0 to 3 as "App" and moves to its children; the
  // second takes 4 to 9 as "Views", start becomes 10, past the size of 9, and the loop ends.
  Json* list = &doc["objects"];
  Json* found = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    // The last name has no slash after it, so find gives npos and min cuts that down to the end of
    // the path.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    // Cleared for each level; otherwise a missing child would leave the parent in place and the
    // parent would be returned as the match.
    found = nullptr;
    // There is no break, so among siblings with the same name the last one wins, while the helpers
    // below take the first.
    for (Json& n : *list)
      if (n.value("name", "") == name) found = &n;
    if (!found) throw std::runtime_error("fixture: no node " + path);
    start = end + 1;
    // Only steps down when another name follows, because operator[] adds a null "children" to a
    // node that has none. On the way down such a null is an empty list, and the next pass throws.
    if (start <= path.size()) list = &(*found)["children"];
  }
  return *found;
}

// Removes the child of a node by name.
void RemoveChild(Json& doc, const std::string& parent, const std::string& name) {
  Json& kids = NodeAt(doc, parent)["children"];
  for (auto it = kids.begin(); it != kids.end(); ++it)
    if (it->value("name", "") == name) {
      // Erasing invalidates the iterator and references into the array, so the function returns at
      // once and removes only the first match.
      kids.erase(it);
      return;
    }
  throw std::runtime_error("fixture: no child " + name);
}

// The reference points into the document, so edits through it are kept, but it must not be used
// after components are added to or removed from the same node.
Json& ComponentOf(Json& node, const std::string& type) {
  for (Json& c : node["components"])
    if (c.value("type", "") == type) return c;
  throw std::runtime_error("fixture: no component " + type);
}

void RemoveComponent(Json& node, const std::string& type) {
  Json& comps = node["components"];
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->value("type", "") == type) {
      comps.erase(it);
      return;
    }
  // Throwing keeps a row from running the game on content it never broke, and tells an outdated
  // fixture apart from a check that missed something.
  throw std::runtime_error("fixture: no component " + type);
}

void RemoveState(Json& controller, const std::string& name) {
  Json& states = controller["states"];
  for (auto it = states.begin(); it != states.end(); ++it)
    if (it->value("name", "") == name) {
      states.erase(it);
      return;
    }
  throw std::runtime_error("fixture: no state " + name);
}

// Takes a whole animation controller document, as Edit hands it over, and returns the state in
// place so that its clip can be changed.
Json& StateOf(Json& controller, const std::string& name) {
  for (Json& s : controller["states"])
    if (s.value("name", "") == name) return s;
  throw std::runtime_error("fixture: no state " + name);
}

// The three-frame limit lets a start that passes the check end by itself, so the same call serves
// tests that expect 0 and tests that expect 1.
testing_support::ProcessResult RunGame(const ContentCopy& c,
                                       const std::string& scene = "MainScene") {
  return testing_support::RunTapclimb({"--headless", "--frames", "3", "--content",
                                       c.root().string(), "--data-dir", c.data().string(),
                                       "--scene", scene});
}

struct BrokenContent {
  const char* name;
  std::function<void(const ContentCopy&)> breakIt;
  // Pieces of the one message, in order: the file, then what is missing.
  std::vector<std::string> message;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the parameter as raw bytes.
void PrintTo(const BrokenContent& row, std::ostream* os) {
  *os << row.name;
}

// Each row works on a fresh copy, so rows do not depend on their order. Text between two pieces of
// a message is not compared, which leaves room for details such as a column.
const BrokenContent kBroken[] = {
    {"MissingScene",
     [](const ContentCopy& c) { c.Remove("Scenes/MainScene.json"); },
     {"content/Scenes/MainScene.json: missing"}},
    {"MalformedScene",
     [](const ContentCopy& c) {
       testing_support::WriteFile(c.root() / "Scenes/MainScene.json", "{\n \"objects\": [\n  {,\n");
     },
     {"content/Scenes/MainScene.json: malformed JSON", "line 3"}},
    {"RemovedCameraTag",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) { NodeAt(d, "App/Views/MainCamera").erase("tag"); });
     },
     {"content/Scenes/MainScene.json: no active object tagged \"MainCamera\""}},
    {"RemovedObject",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) { RemoveChild(d, "App/Views", "LevelEnd"); });
     },
     {"content/Scenes/MainScene.json: no active object named \"LevelEnd\""}},
    {"RemovedElement",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) { RemoveChild(d, "App/Models", "Save"); });
     },
     {"content/Scenes/MainScene.json: no active SaveModel on or below \"App/Models\""}},
    {"InactiveElement",
     [](const ContentCopy& c) {
       // The object and its component stay in the file; being inactive has to count the same as
       // being absent.
       c.EditScene([](Json& d) { NodeAt(d, "App/Controllers/Audio")["active"] = false; });
     },
     {"content/Scenes/MainScene.json: no active AudioController on or below \"App/Controllers\""}},
    {"RemovedChildPath",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) { RemoveChild(d, "App/Views/Canvas/GameUI/Infinity", "Score"); });
     },
     {"content/Scenes/MainScene.json: \"App/Views/Canvas/GameUI\" (GameUIView) has no child "
      "\"Infinity/Score\""}},
    {"GlintWithoutCircle",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) { RemoveChild(d, "App/Views/Blick/Glint2", "Circle"); });
     },
     {"content/Scenes/MainScene.json: \"App/Views/Blick\" (BlickView) has no child "
      "\"Glint2/Circle\""}},
    {"RemovedPartComponent",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         RemoveComponent(NodeAt(d, "App/Views/Canvas/GameUI/TapInContinue"), "Animator");
       });
     },
     {"content/Scenes/MainScene.json: \"App/Views/Canvas/GameUI/TapInContinue\" has no Animator"}},
    {"RemovedState",
     [](const ContentCopy& c) {
       c.Edit("Animation/StartGame.json", [](Json& a) { RemoveState(a, "Change"); });
     },
     {"content/Animation/StartGame.json: no state \"Change\""}},
    {"RemovedHudState",
     [](const ContentCopy& c) {
       c.Edit("Animation/InMenu.json", [](Json& a) { RemoveState(a, "InfinityAnim"); });
     },
     {"content/Animation/InMenu.json: no state \"InfinityAnim\""}},
    {"RenamedParameter",
     [](const ContentCopy& c) {
       std::string text = testing_support::ReadFile(c.root() / "Animation/CheckPoint.json");
       // The colon in the search text limits this to keys, so places that use "NewBest" as a value
       // keep it. The 10 is the length of the match: seven letters, two quotes and the colon. The
       // loop ends because the replacement does not contain the search text.
       for (std::size_t at; (at = text.find("\"NewBest\":")) != std::string::npos;)
         text.replace(at, 10, "\"Shown\":");
       testing_support::WriteFile(c.root() / "Animation/CheckPoint.json", text);
     },
     {"content/Animation/CheckPoint.json: no bool parameter \"NewBest\""}},
    {"LateChangeEvent",
     [](const ContentCopy& c) {
       c.Edit("Animation/StartGame.json",
              [](Json& a) { StateOf(a, "Change")["clip"]["events"][0]["time"] = 0.2; });
     },
     {"content/Animation/StartGame.json: the \"StartGame.Change\" event", "must be at 0"}},
    {"OfferWithoutEnd",
     [](const ContentCopy& c) {
       c.Edit("Animation/TryContinue.json",
              [](Json& a) { StateOf(a, "TryContinue")["clip"].erase("events"); });
     },
     {"content/Animation/TryContinue.json: the state \"TryContinue\" has no event calling "
      "\"TimerContinue.StartOver\""}},
    {"WrongControlOperation",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         ComponentOf(NodeAt(d, "App/Views/Canvas/LevelComplete/Next"), "Button")["operation"] =
             "LevelCompleteController.Stay";
       });
     },
     {"content/Scenes/MainScene.json: \"App/Views/Canvas/LevelComplete/Next\" calls "
      "\"LevelCompleteController.Stay\""}},
    {"ControlOnTapPoint",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         Json& rt = ComponentOf(NodeAt(d, "App/Views/Canvas/Menu/RateButton"), "RectTransform");
         // Both anchors go to one point, the middle of the view's right half, which is (405, 480)
         // in a 540x960 view. The rest of the rectangle is left alone.
         rt["anchorMin"] = {0.75, 0.5};
         rt["anchorMax"] = {0.75, 0.5};
       });
     },
     {"content/Scenes/MainScene.json: the control \"App/Views/Canvas/Menu/RateButton\" covers the "
      "tap point at (75%, 50%)"}},
    {"UnsetReference",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         ComponentOf(NodeAt(d, "App/Views/Canvas/Menu"), "MenuView").erase("circleRight");
       });
     },
     {"content/Scenes/MainScene.json: \"App/Views/Canvas/Menu\" (MenuView): the reference "
      "circleRight is not set"}},
    {"SaveBeforeBall",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         Json& kids = NodeAt(d, "App/Controllers")["children"];
         Json save;
         for (auto it = kids.begin(); it != kids.end(); ++it)
           if (it->value("name", "") == "Save") {
             // Copied before the erase, which destroys the element. Putting it back at the front
             // changes only the order of the siblings.
             save = *it;
             kids.erase(it);
             break;
           }
         kids.insert(kids.begin(), save);
       });
     },
     {"content/Scenes/MainScene.json: BallController on \"App/Controllers/Ball\" must come before "
      "SaveController"}},
    {"ControllerOnItsView",
     [](const ContentCopy& c) {
       // One root composite object, so the controllers are looked for below the views too.
       c.EditScene([](Json& d) {
         RemoveComponent(NodeAt(d, "App/Controllers"), "ApplicationController");
         // The double braces build an object with one member, "type". NodeAt is called again for
         // each step, so no reference is held across a change to the lists.
         NodeAt(d, "App")["components"].push_back({{"type", "ApplicationController"}});
         RemoveComponent(NodeAt(d, "App/Controllers/CheckPoint"), "CheckPointController");
         NodeAt(d, "App/Views/CheckPoint")["components"].push_back(
             {{"type", "CheckPointController"}});
       });
     },
     {"content/Scenes/MainScene.json: CheckPointController must not be on or below "
      "\"App/Views/CheckPoint\""}},
    {"ConverterSharesItsObject",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         NodeAt(d, "App/Controllers/LevelConverter")["children"] = {{{"name", "Extra"}}};
       });
     },
     {"content/Scenes/MainScene.json: LevelConverter needs an object of its own"}},
    {"BestScoreBeforePoint",
     [](const ContentCopy& c) {
       c.EditScene([](Json& d) {
         Json& kids = NodeAt(d, "App/Views/CheckPoint")["children"];
         // Relies on Point and BestScore being the first two children, in that order.
         std::swap(kids[0], kids[1]);
       });
     },
     {"content/Scenes/MainScene.json: \"Point\" must come before \"BestScore\""}},
    {"MalformedLevel",
     [](const ContentCopy& c) {
       testing_support::WriteFile(c.root() / "Prefabs/Levels/Level7.json",
                                  "{\n \"name\": \"Level7\",\n \"children\": [,\n");
     },
     {"content/Prefabs/Levels/Level7.json: malformed JSON", "line 3"}},
    {"MissingLevel",
     [](const ContentCopy& c) { c.Remove("Prefabs/Levels/Level20.json"); },
     {"content/Prefabs/Levels/Level20.json: missing resource"}},
    {"MissingObstacleKind",
     [](const ContentCopy& c) { c.Remove("Prefabs/StarOne.json"); },
     {"content/Prefabs/StarOne.json: missing resource"}},
    {"ObstacleKindUntagged",
     [](const ContentCopy& c) {
       c.Edit("Prefabs/Heart.json", [](Json& t) { t["tag"] = "Untagged"; });
     },
     {"content/Prefabs/Heart.json: the root is tagged \"Untagged\"; it must be tagged \"Heart\""}},
    {"MissingObstacleController",
     [](const ContentCopy& c) { c.Remove("Animation/Let/RectangleMove8.json"); },
     {"content/Animation/Let/RectangleMove8.json: missing resource"}},
    {"MissingSound",
     [](const ContentCopy& c) { c.Remove("Sounds/InGame.ogg"); },
     {"content/Sounds/InGame.ogg: missing sound \"Sounds/InGame\""}},
};

class BrokenContentTest : public testing::TestWithParam<BrokenContent> {};

TEST_P(BrokenContentTest, ExitsBeforeTheFirstFrameNamingTheFileAndThePiece) {
  ContentCopy content;
  GetParam().breakIt(content);
  const auto result = RunGame(content);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  std::size_t at = 0;
  for (const std::string& piece : GetParam().message) {
    const std::size_t found = result.err.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "expected \"" << piece << "\" in:\n" << result.err;
    // The next search starts after this match, so the pieces must appear in the given order
    // without overlapping.
    at = found + piece.size();
  }
  // One message.
  EXPECT_EQ(result.err.find("cannot start:"), result.err.rfind("cannot start:")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(StartUpCheck, BrokenContentTest, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenContent>& info) {
                           // Becomes part of the test's name, so row names must be unique and use
                           // only letters, digits and underscores.
                           return info.param.name;
                         });

// The control for the rows above: the same kind of copy, linked sounds included, starts when
// nothing is broken, so their failures come from the break and not from the copying.
TEST(StartUpCheck, TheRealContentRuns) {
  ContentCopy content;
  const auto result = RunGame(content);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("cannot start"), std::string::npos) << result.err;
}

// In a window the check runs on a worker while the window's renderer opens: the
// real content starts, and broken content stops the start with the same one
// message (a few rows: the scene, a level, a sound).
TEST(StartUpCheck, InAWindowTheCheckOnAWorkerThreadStartsOrStopsAlike) {
  // SDL's dummy driver opens a window without a display. The variable is set here for the game
  // process to inherit.
  testing_support::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  // The same arguments as RunGame without --headless.
  auto inWindow = [](const ContentCopy& c) {
    return testing_support::RunTapclimb({"--frames", "3", "--content", c.root().string(),
                                         "--data-dir", c.data().string(), "--scene", "MainScene"});
  };
  {
    ContentCopy content;
    const auto result = inWindow(content);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("cannot start"), std::string::npos) << result.err;
  }
  for (const BrokenContent& row : kBroken) {
    const std::string name = row.name;
    // Rows are picked by name, so renaming one of these three in the table drops it from this test
    // without a failure.
    if (name != "MalformedScene" && name != "MissingLevel" && name != "MissingSound") continue;
    SCOPED_TRACE(name);
    ContentCopy content;
    row.breakIt(content);
    const auto result = inWindow(content);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    for (const std::string& piece : row.message)
      EXPECT_NE(result.err.find(piece), std::string::npos) << piece << " in:\n" << result.err;
    EXPECT_EQ(result.err.find("cannot start:"), result.err.rfind("cannot start:")) << result.err;
  }
}

TEST(StartUpCheck, TheDemoSceneIsNotHeldToTheGamesContent) {
  ContentCopy content;
  // The same break as the RemovedCameraTag row, which stops MainScene with exit code 1.
  content.EditScene([](Json& d) { NodeAt(d, "App/Views/MainCamera").erase("tag"); });
  const auto result = RunGame(content, "Demo");
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

}  // namespace
