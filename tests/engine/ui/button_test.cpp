/*
 * Drives buttons in a headless engine with scripted pointer, key and pad input and checks which
 * operation is called, in which frame and in what order. Scenes are JSON text put together by the
 * helpers of Buttons, and the Menu components in them write entries such as "Start:Go@0" to one
 * shared list. Script hands over a whole run with frame numbers, while Focus queues events for one
 * frame at a time, so that a test can change the scene in between. Positions have y pointing up,
 * with the view's centre at (540, 960).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"
#include "tests/engine/ui/UIFixture.h"

namespace {

// Records its operations and its steps, with the frame and whether the
// pointer was pressed, so a test sees what happened in which order.
std::vector<std::string>& Log() {
  // One list for the whole process: entries of several Menus stand in the order they were made,
  // and each test has to start by clearing it.
  static std::vector<std::string> log;
  return log;
}

class Menu final : public engine::Behaviour {
  ENGINE_COMPONENT(Menu)

 public:
  std::string label = "menu";
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, label); }
  void ListOperations(engine::OperationList& ops) override {
    // A button names an operation either alone, as "Go", or with the component type in front, as
    // "Menu.Go". The callbacks hold this, so they may be called only while the component lives.
    ops.Add("Go", [this] { Record("Go"); });
    ops.Add("Other", [this] { Record("Other"); });
  }

 protected:
  void OnStart() override { Record("start"); }
  void OnUpdate() override {
    if (engine::Engine::Get().input().GetPointerDown()) Record("update-pressed");
  }

 private:
  // An entry is label, event and frame number, as in "Start:update-pressed@2"; the tests match
  // this text exactly.
  void Record(const std::string& what) {
    Log().push_back(label + ":" + what + "@" +
                    std::to_string(engine::Engine::Get().time().frameCount));
  }
};

struct Buttons : testing::Test {
  // In a view of this size one reference pixel is one view pixel, so an anchoredPosition of (100,
  // -200) puts a centre at (640, 760).
  Buttons() : f(1080, 1920) {
    Log().clear();
    // Menu is registered before any scene is loaded, as the scenes name it by its type.
    f.h.engine->registry().Register<Menu>();
  }
  // Each line of the text starts with the frame it belongs to. A failed assertion leaves only this
  // helper, and the calling test runs on.
  void Script(const std::string& text) {
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(text, "test.input", script, error)) << error;
    f.h.engine->SetInputScript(std::move(script));
  }
  // A button node: a rect of size at a position (reference pixels from the
  // centre), calling operation on a Menu labelled label on the same object.
  static std::string ButtonNode(const std::string& name, int x, int y, int w, int h,
                                const std::string& operation, const std::string& objectFields = "",
                                const std::string& buttonFields = "") {
    // Both extra field texts are pasted in front of another field, so unless empty they must end
    // with a comma, as in "active":false, and the Menu takes the object's name as its label.
    return R"({"name":")" + name + R"(",)" + objectFields + R"("components":[)" +
           ui_test::Rt(R"("sizeDelta":[)" + std::to_string(w) + "," + std::to_string(h) +
                       R"(],"anchoredPosition":[)" + std::to_string(x) + "," + std::to_string(y) +
                       "]") +
           R"(,{"type":"Button",)" + buttonFields + R"("operation":")" + operation +
           R"("},{"type":"Menu","label":")" + name + R"("}]})";
  }
  // The children are comma-separated nodes; a scene with two canvases gives them different names
  // and joins them with a comma.
  static std::string Canvas(const std::string& children, int order = 0,
                            const std::string& name = "Canvas") {
    return R"({"name":")" + name + R"(","components":[{"type":"Canvas","sortingOrder":)" +
           std::to_string(order) + R"(}],"children":[)" + children + "]}";
  }
  long Count(const std::string& entry) const {
    return std::count(Log().begin(), Log().end(), entry);
  }
  // Reads the file as it stands at the call, so a test runs its frames first.
  std::string ErrorLog() const { return testing_support::ReadFile(f.h.data / "tapclimb.log"); }

  ui_test::UIFixture f;
};

TEST_F(Buttons, PressCallsTheOperationOnceBeforeTheFrameSteps) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Menu.Go")));
  Script("0 press 540 960\n");
  // The three frames after the press show that it gives one call, not one per frame.
  f.h.Frames(4);
  // Before the first-frame step and the per-frame step of the same frame; the
  // press is still an ordinary press for the rest of that frame.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Start:Go@0", "Start:start@0", "Start:update-pressed@0"}));
}

TEST_F(Buttons, PressInALaterFrameComesBeforeThatFramesUpdate) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Go")));
  // The rect spans 340 to 740 across and 860 to 1060 up, so this point is inside but off centre.
  Script("2 press 700 1000\n");
  f.h.Frames(4);
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Start:start@0", "Start:Go@2", "Start:update-pressed@2"}));
}

TEST_F(Buttons, PressOutsideTheRectCallsNothing) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Go")));
  // Just past the right edge (740) and below the bottom (860).
  Script("0 press 740 960\n1 press 540 859\n");
  f.h.Frames(3);
  EXPECT_EQ(Count("Start:Go@0") + Count("Start:Go@1"), 0);
  // A press that hits no button still reaches the components as an ordinary press.
  EXPECT_EQ(Count("Start:update-pressed@0"), 1);
}

struct OverlapCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string scene;
  const char* expected;  // the Log entry of the winner, or "" for none
};

class ButtonOverlap : public Buttons, public testing::WithParamInterface<OverlapCase> {};

TEST_P(ButtonOverlap, TopmostWins) {
  f.Load(GetParam().scene);
  Script("0 press 540 960\n");
  f.h.Frames(1);
  // The list also holds start and update entries. Keeping every call, not just the first, shows
  // that the button underneath is not called as well.
  std::vector<std::string> calls;
  for (const auto& e : Log())
    if (e.find(":Go@") != std::string::npos) calls.push_back(e);
  if (*GetParam().expected)
    EXPECT_EQ(calls, (std::vector<std::string>{GetParam().expected}));
  else
    EXPECT_TRUE(calls.empty());
}

// Two overlapping buttons: both contain the view's centre.
std::string A() {
  return Buttons::ButtonNode("A", 0, 0, 400, 400, "Go");
}
std::string B(const std::string& objectFields = "", const std::string& buttonFields = "") {
  // Shifted by 50 both ways, B spans 390 to 790 and 810 to 1210, so the two rects differ but share
  // the pressed point.
  return Buttons::ButtonNode("B", 50, 50, 400, 400, "Go", objectFields, buttonFields);
}

// The losing button is placed where another rule would let it win: the canvas of order 5 comes
// first in the scene, and the inactive canvas comes last with order 9. A button that is inactive
// or not interactable lets the press through to the one below.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonOverlap,
    testing::Values(
        OverlapCase{"LaterSiblingIsOnTop", Buttons::Canvas(A() + "," + B()), "B:Go@0"},
        OverlapCase{"SiblingOrderDecides", Buttons::Canvas(B() + "," + A()), "A:Go@0"},
        OverlapCase{"ChildIsAboveItsParent",
                    Buttons::Canvas(R"({"name":"P","components":[)" +
                                    ui_test::Rt(R"("sizeDelta":[800,800])") +
                                    R"(,{"type":"Button","operation":"Go"},)"
                                    R"({"type":"Menu","label":"P"}],"children":[)" +
                                    A() + "]}"),
                    "A:Go@0"},
        OverlapCase{"HigherCanvasSortingOrderIsOnTop",
                    Buttons::Canvas(A(), 5, "High") + "," + Buttons::Canvas(B(), 0, "Low"),
                    "A:Go@0"},
        OverlapCase{"InactiveButtonDoesNothing",
                    Buttons::Canvas(A() + "," + B(R"("active":false,)")), "A:Go@0"},
        OverlapCase{"ButtonUnderAnInactiveParentDoesNothing",
                    Buttons::Canvas(R"({"name":"Off","active":false,"children":[)" + B() + "]}"),
                    ""},
        OverlapCase{"InactiveCanvasDoesNothing",
                    Buttons::Canvas(A()) + "," + R"({"name":"Off","active":false,)" +
                        R"("components":[{"type":"Canvas","sortingOrder":9}],"children":[)" + B() +
                        "]}",
                    "A:Go@0"},
        OverlapCase{"NonInteractableIsPassedOver",
                    Buttons::Canvas(A() + "," + B("", R"("interactable":false,)")), "A:Go@0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Buttons, TargetNamesAnotherObject) {
  // Start has no Menu of its own, so the call can only come from the object the target names; the
  // lower-case label tells it apart from the object's name.
  f.Load(R"({"name":"Controller","components":[{"type":"Menu","label":"controller"}]},)" +
         Canvas(R"({"name":"Start","components":[)" + ui_test::Rt(R"("sizeDelta":[400,200])") +
                R"(,{"type":"Button","target":"Controller","operation":"Menu.Other"}]})"));
  Script("0 press 540 960\n");
  f.h.Frames(1);
  EXPECT_EQ(Count("controller:Other@0"), 1);
}

TEST_F(Buttons, DeactivatedDuringPlayStopsTakingPresses) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Go")));
  Script("1 press 540 960\n");
  // Frame 0 runs with the button still active, and the press comes in frame 1, after it is
  // switched off.
  f.h.Frames(1);
  f.Find("Canvas/Start")->SetActive(false);
  f.h.Frames(2);
  EXPECT_EQ(Count("Start:Go@1"), 0);
}

TEST_F(Buttons, UnknownOperationIsLoggedWithObjectAndOperation) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Menu.Missing")));
  Script("0 press 540 960\n");
  f.h.Frames(1);
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("Canvas/Start"), std::string::npos) << log;
  EXPECT_NE(log.find("Menu.Missing"), std::string::npos) << log;
  EXPECT_EQ(Count("Start:update-pressed@0"), 1);  // the frame goes on
}

TEST_F(Buttons, DestroyedTargetIsLoggedNotRedirected) {
  f.Load(R"({"name":"Controller","components":[{"type":"Menu","label":"controller"}]},)" +
         Canvas(R"({"name":"Start","components":[)" + ui_test::Rt(R"("sizeDelta":[400,200])") +
                R"(,{"type":"Button","target":"Controller","operation":"Go"},{"type":"Menu"}]})"));
  // The target goes after loading but before the first frame, so it was there when the scene was
  // read.
  f.h.world().Destroy(f.Find("Controller"));
  Script("0 press 540 960\n");
  f.h.Frames(1);
  EXPECT_EQ(Count("Start:Go@0"), 0);
  EXPECT_NE(ErrorLog().find("destroyed"), std::string::npos) << ErrorLog();
}

TEST_F(Buttons, ButtonAtFollowsTheCurrentLayout) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 100, 100, "Go")));
  engine::GameObject* start = f.Find("Canvas/Start");
  EXPECT_EQ(engine::UISystem::ButtonAt(*f.h.engine, {540, 960}), start);
  // No frame runs between the move and the questions, so ButtonAt must work from the present
  // positions: 540 + 300 = 840.
  start->GetComponent<engine::RectTransform>()->anchoredPosition = {300, 0};
  EXPECT_EQ(engine::UISystem::ButtonAt(*f.h.engine, {540, 960}), nullptr);
  EXPECT_EQ(engine::UISystem::ButtonAt(*f.h.engine, {840, 960}), start);
}

// --- click locator ---

TEST_F(Buttons, LocatorFindsTheCentreOfAnActiveUIObject) {
  f.Load(Canvas(ButtonNode("Start", 100, -200, 300, 100, "Go")));
  std::string error;
  auto at = engine::UISystem::Locate(*f.h.engine, "Start", error);
  ASSERT_TRUE(at) << error;
  // The view's centre plus the anchored position: 540 + 100 and 960 - 200.
  EXPECT_EQ(*at, (engine::Vec2{640, 760}));
}

TEST_F(Buttons, LocatorTakesTheFirstActiveDepthFirst) {
  // "Item" under A (inactive), then under B, then at the top level of C.
  f.Load(Canvas(R"({"name":"A","active":false,"children":[)" +
                ButtonNode("Item", -300, 0, 10, 10, "Go") + R"(]},{"name":"B","children":[)" +
                ButtonNode("Item", 300, 0, 10, 10, "Go") + "]}," +
                ButtonNode("Item", 0, 300, 10, 10, "Go")));
  std::string error;
  auto at = engine::UISystem::Locate(*f.h.engine, "Item", error);
  ASSERT_TRUE(at) << error;
  // Each Item has its own place, so the answer tells which was taken. The one under B is at 540 +
  // 300 = 840; it lies deeper than the last Item but comes before it depth first.
  EXPECT_EQ(*at, (engine::Vec2{840, 960}));
}

TEST_F(Buttons, LocatorReportsMissingAndInactiveObjects) {
  f.Load(Canvas(ButtonNode("Hidden", 0, 0, 10, 10, "Go", R"("active":false,)")) +
         R"(,{"name":"World"})");
  // One name is absent, one is inactive, and World is active but has no UI component; the message
  // is the same for all three.
  for (const char* name : {"Ghost", "Hidden", "World"}) {
    std::string error;
    EXPECT_FALSE(engine::UISystem::Locate(*f.h.engine, name, error)) << name;
    EXPECT_EQ(error, std::string("no active UI object named ") + name);
  }
}

TEST_F(Buttons, ClickInAnInputScriptPressesTheButton) {
  f.Load(Canvas(ButtonNode("Start", 100, -200, 300, 100, "Go")));
  // A click names an object instead of a point. The button is off centre, so the call shows that
  // its place was looked up.
  Script("1 click Start\n");
  f.h.Frames(3);
  EXPECT_EQ(Count("Start:Go@1"), 1);
  EXPECT_FALSE(f.h.engine->quitting());
}

TEST_F(Buttons, ClickOnAMissingObjectStopsTheRunWithAnError) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 300, 100, "Go")));
  Script("1 click Ghost\n");
  f.h.Frames(3);
  // The failed lookup ends the run with exit code 1 rather than being skipped, and the locator's
  // own message goes to the log.
  EXPECT_TRUE(f.h.engine->quitting());
  EXPECT_EQ(f.h.engine->exitCode(), 1);
  EXPECT_NE(ErrorLog().find("no active UI object named Ghost"), std::string::npos) << ErrorLog();
}

// --- keyboard focus ---

struct Focus : Buttons {
  // A menu of three controls in a row; the middle one only catches presses.
  void LoadMenu() {
    // The centres are at x = 240, 540 and 840, and each control is 200 wide, so none overlap.
    f.Load(Canvas(ButtonNode("First", -300, 0, 200, 200, "Go") + "," +
                  ButtonNode("Catch", 0, 0, 200, 200, "Go", "", R"("focusable":false,)") + "," +
                  ButtonNode("Last", 300, 0, 200, 200, "Go")));
  }
  // Runs one frame with these events of an input script, then says which
  // controls were pressed in it.
  std::vector<std::string> Frame(const std::string& events) {
    for (const std::string& line : Lines(events)) {
      engine::InputScript one;
      std::string error;
      // The parser wants a frame number in front, hence the 0. The events are then queued
      // directly, so they act in the next frame run, whichever that is.
      EXPECT_TRUE(engine::InputScript::Parse("0 " + line, "focus.input", one, error)) << error;
      for (const auto& ev : one.events()) f.h.engine->QueueInputEvent(ev);
    }
    // Only entries added from here on belong to this frame; the list still holds the earlier ones.
    const std::size_t before = Log().size();
    f.h.Frames(1);
    std::vector<std::string> pressed;
    // The label is what stands before the first colon: "First:Go@1" gives "First".
    for (std::size_t i = before; i < Log().size(); ++i)
      if (Log()[i].find(":Go@") != std::string::npos)
        pressed.push_back(Log()[i].substr(0, Log()[i].find(':')));
    return pressed;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type at = 0;
    // Splits at semicolons: "pad DpadDown;pad A" is cut at index 12 and goes on at 13. Empty text
    // gives no lines, so Frame("") is a frame without input.
    while (at < text.size()) {
      const auto end = text.find(';', at);
      out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  }
  using Pressed = std::vector<std::string>;
  // The fixture's constructor added the system, so the search finds one.
  const engine::UISystem& ui() const { return *f.h.engine->FindSystem<engine::UISystem>(); }
};

TEST_F(Focus, StartsOnTheFirstControlStepsOverPressCatchersAndWrapsRound) {
  LoadMenu();
  f.h.Frames(1);
  // Each step starts with the focus where the one before left it, so the order of the rows
  // matters. An empty list checks that moving the focus presses nothing.
  struct Step {
    const char* keys;
    Pressed pressed;
  } steps[] = {
      {"key Return", {"First"}},  // no step yet: the first control
      {"key Down", {}},           // Catch only catches presses: on to Last
      {"key Space", {"Last"}},
      {"key Tab", {}},  // wraps round to First
      {"pad A", {"First"}},
      {"key Up", {}},  // and back round to Last
      {"key Return", {"Last"}},
      {"pad DpadDown;pad A", {"First"}},  // the d-pad steps, before A presses
      {"pad DpadUp;key Return", {"Last"}},
  };
  for (const auto& step : steps) EXPECT_EQ(Frame(step.keys), step.pressed) << step.keys;
}

TEST_F(Focus, APressIsExactlyAClickAtTheControlsCentre) {
  LoadMenu();
  // Frame 0 passes without input, so the key press below falls in frame 1.
  f.h.Frames(1);
  Frame("key Return");
  // The rest of the frame sees the same press a click there gives.
  EXPECT_EQ(Count("First:update-pressed@1"), 1);
  const engine::Input& input = f.h.engine->input();
  // The key moves the pointer to the centre of First, 540 - 300 = 240.
  EXPECT_EQ(input.pointerPosition(), (engine::Vec2{240, 960}));
  std::string error;
  EXPECT_EQ(*engine::UISystem::Locate(*f.h.engine, "First", error), input.pointerPosition());
}

TEST_F(Focus, TheMarkShowsWhileKeysAreUsedAndHidesAtAPointerPress) {
  LoadMenu();
  f.h.Frames(1);
  EXPECT_FALSE(ui().focusShown());
  // With the mark hidden, a step key only shows it: the focus is on First, not yet on Last.
  Frame("key Down");
  EXPECT_TRUE(ui().focusShown());
  EXPECT_EQ(ui().focus().focused(), f.Find("Canvas/First"));
  // This point lies outside all three controls, so a press hides the mark even when it hits
  // nothing.
  Frame("press 10 10");
  EXPECT_FALSE(ui().focusShown());
  Frame("pad DpadDown");  // shows it again where it was
  EXPECT_TRUE(ui().focusShown());
  EXPECT_EQ(ui().focus().focused(), f.Find("Canvas/First"));
  Frame("click Last");
  EXPECT_FALSE(ui().focusShown());
}

TEST_F(Focus, ALayerOnTopTakesTheFocusAndGivesItBackAndBPressesItsCancelControl) {
  f.Load(Canvas(ButtonNode("First", -300, 0, 200, 200, "Go") + "," +
                ButtonNode("Last", 300, 0, 200, 200, "Go")) +
         "," +
         Canvas(ButtonNode("Cover", 0, 0, 1080, 1920, "Go", "", R"("focusable":false,)") + "," +
                    ButtonNode("Close", 400, 800, 150, 150, "Go", "", R"("cancel":true,)"),
                10, "Layer"));
  engine::GameObject* layer = f.Find("Layer");
  // The layer is off in the first frame, so the focus begins in the menu below.
  layer->SetActive(false);
  f.h.Frames(1);
  Frame("key Down");
  Frame("key Down");  // on Last
  EXPECT_EQ(Frame("pad B"), Pressed{}) << "no cancel control is shown";
  layer->SetActive(true);
  // No step key is needed: the layer's appearance alone moves the focus from Last to Close. Cover
  // fills the view but cannot take the focus, which is why Down in the next check comes round to
  // Close again.
  EXPECT_EQ(Frame("key Return"), Pressed{"Close"}) << "the layer's own control";
  EXPECT_EQ(Frame("key Down;key Return"), Pressed{"Close"}) << "the only one there";
  EXPECT_EQ(Frame("pad B"), Pressed{"Close"});
  layer->SetActive(false);
  EXPECT_EQ(Frame("key Return"), Pressed{"Last"}) << "back where it was taken from";
  // Controls that appear take the focus: the menu coming back starts at its first.
  f.Find("Canvas")->SetActive(false);
  // A frame has to pass with the menu off, so that its controls are seen to be gone. When they
  // return, the focus starts at First and not at Last, where it was.
  Frame("");
  f.Find("Canvas")->SetActive(true);
  EXPECT_EQ(Frame("key Return"), Pressed{"First"});
}

}  // namespace
