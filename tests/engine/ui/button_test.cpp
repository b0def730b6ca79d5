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
  static std::vector<std::string> log;
  return log;
}

class Menu final : public engine::Behaviour {
  ENGINE_COMPONENT(Menu)

 public:
  std::string label = "menu";
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, label); }
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("Go", [this] { Record("Go"); });
    ops.Add("Other", [this] { Record("Other"); });
  }

 protected:
  void OnStart() override { Record("start"); }
  void OnUpdate() override {
    if (engine::Engine::Get().input().GetPointerDown()) Record("update-pressed");
  }

 private:
  void Record(const std::string& what) {
    Log().push_back(label + ":" + what + "@" +
                    std::to_string(engine::Engine::Get().time().frameCount));
  }
};

struct Buttons : testing::Test {
  Buttons() : f(1080, 1920) {
    Log().clear();
    f.h.engine->registry().Register<Menu>();
  }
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
    return R"({"name":")" + name + R"(",)" + objectFields + R"("components":[)" +
           ui_test::Rt(R"("sizeDelta":[)" + std::to_string(w) + "," + std::to_string(h) +
                       R"(],"anchoredPosition":[)" + std::to_string(x) + "," + std::to_string(y) +
                       "]") +
           R"(,{"type":"Button",)" + buttonFields + R"("operation":")" + operation +
           R"("},{"type":"Menu","label":")" + name + R"("}]})";
  }
  static std::string Canvas(const std::string& children, int order = 0,
                            const std::string& name = "Canvas") {
    return R"({"name":")" + name + R"(","components":[{"type":"Canvas","sortingOrder":)" +
           std::to_string(order) + R"(}],"children":[)" + children + "]}";
  }
  long Count(const std::string& entry) const {
    return std::count(Log().begin(), Log().end(), entry);
  }
  std::string ErrorLog() const { return testing_support::ReadFile(f.h.data / "tapclimb.log"); }

  ui_test::UIFixture f;
};

TEST_F(Buttons, PressCallsTheOperationOnceBeforeTheFrameSteps) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Menu.Go")));
  Script("0 press 540 960\n");
  f.h.Frames(4);
  // Before the first-frame step and the per-frame step of the same frame; the
  // press is still an ordinary press for the rest of that frame.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Start:Go@0", "Start:start@0", "Start:update-pressed@0"}));
}

TEST_F(Buttons, PressInALaterFrameComesBeforeThatFramesUpdate) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 400, 200, "Go")));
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
  EXPECT_EQ(Count("Start:update-pressed@0"), 1);
}

struct OverlapCase {
  const char* name;
  std::string scene;
  const char* expected;  // the Log entry of the winner, or "" for none
};

class ButtonOverlap : public Buttons, public testing::WithParamInterface<OverlapCase> {};

TEST_P(ButtonOverlap, TopmostWins) {
  f.Load(GetParam().scene);
  Script("0 press 540 960\n");
  f.h.Frames(1);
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
  return Buttons::ButtonNode("B", 50, 50, 400, 400, "Go", objectFields, buttonFields);
}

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
  EXPECT_EQ(*at, (engine::Vec2{840, 960}));
}

TEST_F(Buttons, LocatorReportsMissingAndInactiveObjects) {
  f.Load(Canvas(ButtonNode("Hidden", 0, 0, 10, 10, "Go", R"("active":false,)")) +
         R"(,{"name":"World"})");
  for (const char* name : {"Ghost", "Hidden", "World"}) {
    std::string error;
    EXPECT_FALSE(engine::UISystem::Locate(*f.h.engine, name, error)) << name;
    EXPECT_EQ(error, std::string("no active UI object named ") + name);
  }
}

TEST_F(Buttons, ClickInAnInputScriptPressesTheButton) {
  f.Load(Canvas(ButtonNode("Start", 100, -200, 300, 100, "Go")));
  Script("1 click Start\n");
  f.h.Frames(3);
  EXPECT_EQ(Count("Start:Go@1"), 1);
  EXPECT_FALSE(f.h.engine->quitting());
}

TEST_F(Buttons, ClickOnAMissingObjectStopsTheRunWithAnError) {
  f.Load(Canvas(ButtonNode("Start", 0, 0, 300, 100, "Go")));
  Script("1 click Ghost\n");
  f.h.Frames(3);
  EXPECT_TRUE(f.h.engine->quitting());
  EXPECT_EQ(f.h.engine->exitCode(), 1);
  EXPECT_NE(ErrorLog().find("no active UI object named Ghost"), std::string::npos) << ErrorLog();
}

}  // namespace
