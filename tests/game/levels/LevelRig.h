/*
 * Writes level templates and a small scene as JSON, loads them into a headless engine and hands
 * its elements to the tests. A test constructs a LevelRig, writes its templates and then calls
 * Load, which fills app and the composites' fields. The accessors for models, controllers and
 * views go through app without a null check, so they need Load first. Frames moves the engine on,
 * and Trace, Errors and CountErrors read the results back from the trace file named in the
 * constructor.
 */
#pragma once

// A small play field for the level elements: the root, the three composites and
// only the elements the level code talks to (level, pool, save, camera, ball,
// checkpoints), wired by hand so that each test drives exactly the steps it
// looks at. Level templates are written by the test into the temp content.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Backends.h"
#include "engine/assets/Template.h"
#include "game/GameComponents.h"
#include "game/ball/BallView.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/LevelModel.h"
#include "game/levels/Movement.h"
#include "game/levels/Pool.h"
#include "game/persistence/Save.h"
#include "tests/support/TestSupport.h"

namespace levels_testing {

using Json = nlohmann::json;

// One direct child of a level template.
struct Child {
  // The defaults let a test give just the fields it needs: {.name = "A", .y = 10} is an untagged
  // child at rest, at x 0 and height 10.
  std::string name{};
  float x = 0, y = 0, z = 0;
  std::string tag{};
  // A moving obstacle: its authored launch data (pos defaults to its placement).
  bool moving = false;
  // Launch data for the Movement component; these fields have no effect unless moving is set.
  float fx = 0, fy = 0;
  int power = 0;
  float grafity = 0;
  int torque = 0;
  // Set this to make the recorded launch position differ from where the child stands in the
  // template.
  std::optional<engine::Vec2> authoredPos{};
  // Direct children with a sprite renderer (the coloured parts).
  int parts = 0;
};

// Builds one template node and leaves out keys that would be empty: a Child without tag, movement
// or parts becomes a node with just a name and a position.
inline Json ChildNode(const Child& c) {
  Json node = {{"name", c.name}, {"position", {c.x, c.y, c.z}}};
  if (!c.tag.empty()) node["tag"] = c.tag;
  Json comps = Json::array();
  if (c.moving) {
    // Without authoredPos a child at x 1, y 20 gets pos [1, 20]; z plays no part in launch data.
    const engine::Vec2 pos = c.authoredPos.value_or(engine::Vec2{c.x, c.y});
    // With mass 1 a force equals the acceleration it causes, and without damping the speed does
    // not decay, so a test can work out the expected motion by hand.
    comps.push_back(
        {{"type", "RigidBody2D"}, {"mass", 1}, {"linearDamping", 0}, {"angularDamping", 0}});
    comps.push_back({{"type", "BoxCollider2D"}, {"size", {0.2, 0.2}}});
    comps.push_back({{"type", "Movement"},
                     {"dataMovement",
                      {{"force", {c.fx, c.fy}},
                       {"pos", {pos.x, pos.y}},
                       {"power", c.power},
                       {"grafity", c.grafity},
                       {"torque", c.torque}}}});
  }
  if (!comps.empty()) node["components"] = comps;
  Json kids = Json::array();
  // parts = 2 gives Part0 and Part1, both mid-grey, so that a later recolouring can be seen.
  for (int i = 0; i < c.parts; ++i)
    kids.push_back({{"name", "Part" + std::to_string(i)},
                    {"components", {{{"type", "SpriteRenderer"}, {"color", {0.5, 0.5, 0.5, 1}}}}}});
  if (!kids.empty()) node["children"] = kids;
  return node;
}

// Load finds components by type, so a second one of the same type would make the wiring ambiguous.
// The object names matter as well: LevelConverter refers to LevelModel, PoolModel, Level and Pool
// by name, and the rig looks up Level and Pool the same way. Level and Pool start with two
// children each.
inline const char* kRigScene = R"({"objects":[
  {"name":"App","components":[{"type":"App"}]},
  {"name":"Composites","components":[{"type":"ApplicationModel"},{"type":"ApplicationView"},
                                     {"type":"ApplicationController"}]},
  {"name":"LevelModel","components":[{"type":"LevelModel","colors":[[1,0,0,1],[0,1,0,1],[0,0,1,1]]}]},
  {"name":"PoolModel","components":[{"type":"PoolModel"}]},
  {"name":"Save","components":[{"type":"SaveModel"}]},
  {"name":"CheckPointModel","components":[{"type":"CheckPointModel"}]},
  {"name":"Camera","components":[{"type":"CameraView"}]},
  {"name":"Ball","components":[{"type":"BallView"}]},
  {"name":"LevelView","components":[{"type":"LevelView"}]},
  {"name":"Pool","components":[{"type":"PoolView"}],"children":[{"name":"Pooled0"},{"name":"Pooled1"}]},
  {"name":"Level","children":[{"name":"Authored0"},{"name":"Authored1"}]},
  {"name":"CheckPoint","components":[{"type":"CheckPointView"},
                                     {"type":"Animator","controller":"Animation/RigCheckPoint"}],
   "children":[
     {"name":"Point","position":[0,7,0],"children":[{"name":"Label","components":[{"type":"TextMesh","text":"0"}]}]},
     {"name":"BestScore","position":[0,7,0],"children":[
       {"name":"HighLine","scale":[3,3,1]},
       {"name":"Text","scale":[3,3,1],"components":[{"type":"TextMesh","text":"best"}]},
       {"name":"AweSome","scale":[3,3,1]},
       {"name":"NewBest","scale":[3,3,1]}]}]},
  {"name":"Controllers","children":[
    {"name":"LevelCtl","components":[{"type":"LevelController"}]},
    {"name":"PoolCtl","components":[{"type":"PoolController"}]},
    {"name":"LevelConverter","components":[{"type":"LevelConverter","levelModel":"LevelModel",
                                            "poolModel":"PoolModel","Level":"Level","Pool":"Pool"}]},
    {"name":"CheckPointCtl","components":[{"type":"CheckPointController"}]}]}
]})";

class LevelRig {
 public:
  // Half-extents of the view, as the root would compute them from the camera.
  static constexpr engine::Vec3 kScreen{3, 5, 0};

  // h_ is built from a path inside traceDir_, so traceDir_ has to stay declared before h_.
  LevelRig() : h_(Config(traceDir_.path() / "trace.jsonl")) {
    // Scenes and templates name components by text, so the types must be registered before
    // anything is loaded.
    RegisterGameComponents(h_.engine->registry());
    engine::AddEngineSystems(*h_.engine);
    // The scene's CheckPoint animator refers to this controller. It has the NewBest parameter and
    // a single looping state.
    h_.AddContent("Animation/RigCheckPoint.json",
                  R"({"parameters":{"NewBest":false},"defaultState":"Idle",
                      "states":[{"name":"Idle","clip":{"length":1,"loop":true}}]})");
  }

  // Writes "Prefabs/Levels/Level<n>" with the given direct children.
  void WriteLevel(int n, const std::vector<Child>& children) {
    // Children keep the order of the vector, and that position, counted from 0, is the index
    // InstantiateChild takes.
    Json root = {{"name", "Level" + std::to_string(n)}, {"children", Json::array()}};
    for (const Child& c : children) root["children"].push_back(ChildNode(c));
    h_.AddContent("Prefabs/Levels/Level" + std::to_string(n) + ".json", root.dump());
  }
  // The same children in all twenty templates (Infinity mode picks one at random).
  void WriteAllLevels(const std::vector<Child>& children) {
    // Template numbers start at 1; there is no Level0.
    for (int n = 1; n <= 20; ++n) WriteLevel(n, children);
  }

  // Loads the scene and wires the composites by hand (the root finds no camera
  // in this scene, so its own start-up stops at once).
  void Load() {
    // The ASSERT macros need a void function, and on failure they leave Load alone, not the test
    // that called it.
    std::string error;
    ASSERT_TRUE(h_.LoadScene("LevelRig", kRigScene, &error)) << error;
    auto& w = world();
    app = w.FindObjectOfType<::App>();
    ASSERT_NE(app, nullptr);
    // The composites come first, because the references m, v and c below are taken through these
    // fields.
    app->appModel = w.FindObjectOfType<ApplicationModel>();
    app->appView = w.FindObjectOfType<ApplicationView>();
    app->appController = w.FindObjectOfType<ApplicationController>();
    // Set by hand, as the root's start-up stops before it could compute it. The view is 6 wide and
    // 10 high.
    app->screen = kScreen;
    ApplicationModel& m = *app->appModel;
    m.levelModel = w.FindObjectOfType<LevelModel>();
    m.poolModel = w.FindObjectOfType<PoolModel>();
    m.saveModel = w.FindObjectOfType<SaveModel>();
    m.checkPointModel = w.FindObjectOfType<CheckPointModel>();
    ApplicationView& v = *app->appView;
    v.cameraView = w.FindObjectOfType<CameraView>();
    v.ballView = w.FindObjectOfType<BallView>();
    v.levelView = w.FindObjectOfType<LevelView>();
    v.poolView = w.FindObjectOfType<PoolView>();
    v.checkPointView = w.FindObjectOfType<CheckPointView>();
    ApplicationController& c = *app->appController;
    c.levelController = w.FindObjectOfType<LevelController>();
    c.poolController = w.FindObjectOfType<PoolController>();
    c.levelConverter = w.FindObjectOfType<LevelConverter>();
    c.checkPointController = w.FindObjectOfType<CheckPointController>();
    // Initialised once the wiring is complete, with the models ahead of the controller. The pool
    // and checkpoint controllers get no such call here, so a test that depends on it has to make
    // it.
    m.levelModel->Initialize();
    m.poolModel->Initialize();
    c.levelController->Initialize();
  }

  void AddContent(const std::string& path, const std::string& text) { h_.AddContent(path, text); }
  engine::World& world() { return h_.world(); }
  engine::Engine& engine() { return *h_.engine; }
  void Frames(int n) { h_.Frames(n); }

  ApplicationModel& appModel() { return *app->appModel; }
  LevelModel& model() { return *app->appModel->levelModel; }
  PoolModel& pool() { return *app->appModel->poolModel; }
  SaveModel& save() { return *app->appModel->saveModel; }
  LevelController& streamer() { return *app->appController->levelController; }
  LevelConverter& converter() { return *app->appController->levelConverter; }
  PoolController& poolController() { return *app->appController->poolController; }
  CheckPointController& checkPoints() { return *app->appController->checkPointController; }
  CheckPointView& checkPointView() { return *app->appView->checkPointView; }
  // This is where the streamer puts live obstacles. levelContainer below is a different object,
  // the one the converter's authoring commands fill.
  engine::GameObject& levelView() { return *app->appView->levelView->gameObject(); }
  // Searched by name on each call, so the object has to exist under that name at that moment.
  engine::GameObject& levelContainer() { return *world().Find("Level"); }
  engine::GameObject& poolContainer() { return *world().Find("Pool"); }

  // This and SetBallY set an absolute position and put x and z back to 0.
  void SetCameraY(float y) { app->appView->cameraView->transform().SetPosition({0, y, 0}); }
  void SetBallY(float y) { app->appView->ballView->transform().SetPosition({0, y, 0}); }
  // Writes the model directly and sends no SetInfinityMode, so no controller reacts to the change.
  void Infinity(std::int32_t score) {
    appModel().LevelMode = false;
    appModel().score = score;
  }

  // Trace lines of one kind, and the texts of error log lines.
  std::vector<Json> Trace(const std::string& kind) const {
    std::vector<Json> out;
    for (const std::string& line : testing_support::ReadLines(traceDir_.path() / "trace.jsonl")) {
      if (line.empty()) continue;
      // The file is read while the engine that writes it is still alive, so the parse does not
      // throw and a line that is not whole JSON is skipped.
      Json j = Json::parse(line, nullptr, false);
      // is_discarded is tested first because value() throws on anything but an object.
      if (!j.is_discarded() && j.value("ev", "") == kind) out.push_back(j);
    }
    return out;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    // The file is read afresh from its start, so the result covers errors since the engine was
    // built and not just new ones.
    for (const Json& j : Trace("log"))
      if (j.value("level", "") == "error") out.push_back(j.value("text", ""));
    return out;
  }
  int CountErrors(const std::string& part) const {
    int n = 0;
    // Counts messages, not occurrences: a message containing the fragment twice adds 1.
    for (const std::string& e : Errors()) n += e.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  // A live copy of child index of template n, made the way the streamer makes one.
  engine::GameObject* InstantiateChild(int n, int index) {
    auto tmpl =
        engine().resources().Load<engine::Template>("Prefabs/Levels/Level" + std::to_string(n));
    if (!tmpl) return nullptr;
    engine::GameObject* copy =
        world().Instantiate(*tmpl->root()->child(static_cast<std::size_t>(index)));
    copy->SetParent(&levelView(), true);
    return copy;
  }

  ::App* app = nullptr;

 private:
  // Static because it runs in the constructor's initialiser list, while the rig is still being
  // built.
  static engine::EngineConfig Config(const std::filesystem::path& trace) {
    engine::EngineConfig config;
    config.traceFile = trace.string();
    // One physics step per frame, so a force shows after exactly one frame.
    config.fixedDeltaTime = 0.02;
    return config;
  }

  testing_support::TempDir traceDir_;
  testing_support::HeadlessEngine h_;
};

// z comes last so that it can be left out: Record(1, 20, 3, 0) has pos {1, 20, 0}, levelNum 3 and
// index 0. The other fields keep their defaults.
inline LetData Record(float x, float y, std::int32_t levelNum, std::int32_t index, float z = 0) {
  LetData d;
  d.pos = {x, y, z};
  d.levelNum = levelNum;
  d.index = index;
  return d;
}

}  // namespace levels_testing
