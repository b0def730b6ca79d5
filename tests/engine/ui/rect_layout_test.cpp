/*
 * Checks where UI rects land on screen, in view pixels with the origin at the bottom left and y
 * up. The table-driven test turns each row into scene JSON, loads it through the fixture and
 * compares the expected rect with two independent answers: the rect transform's own query and the
 * node list from CollectUI. The tests after it cover what a table row can't express: negative
 * sizes, transforms changed after loading, which objects are collected, and the order of canvases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/ui/UIFixture.h"

namespace {

using engine::Rect;
using ui_test::Rt;
using ui_test::UIFixture;

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. The canvas string must not be null and carries no leading comma, as the test
// adds one when the string isn't empty.
struct LayoutCase {
  const char* name;
  int width, height;   // the view
  const char* canvas;  // extra Canvas fields
  // Rect transforms from the canvas's child down; "" is an object without one.
  std::vector<std::string> chain;
  // Local scale of each object of the chain, if any ("" for none).
  std::vector<std::string> scales;
  // In view pixels, after the canvas scale, with x and y at the bottom-left corner.
  Rect expected;  // of the last object of the chain
};

// Writes object i and, by recursion, the rest of the chain as its only child, so two entries give
// N0 holding N1. The chain needs at least one entry, since entry i is read before any length
// check; scales may be shorter than the chain.
std::string ChainNode(const LayoutCase& c, std::size_t i) {
  std::string node = R"({"name":"N)" + std::to_string(i) + "\"";
  if (i < c.scales.size() && !c.scales[i].empty()) node += R"(,"scale":)" + c.scales[i];
  node += R"(,"components":[)" + (c.chain[i].empty() ? "" : Rt(c.chain[i])) + "]";
  if (i + 1 < c.chain.size()) node += R"(,"children":[)" + ChainNode(c, i + 1) + "]";
  return node + "}";
}

// Must stay above kCases: both are filled at start-up in order of definition, and the table copies
// this string.
const std::string kStretch = R"("anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0])";

// Sizes are in reference pixels, 1080x1920 unless the row says otherwise, so a 540x960 view halves
// them. StretchWithMarginsScalesThem: 1080-100 by 1920-200 is 980x1720, its centre moved 20 right
// to (560, 960), so the corner is (70, 100); halved, that is 35, 50, 490, 860.
// LocalScaleCarriesToChildren: the parent shrinks to 200x200 about its centre (540, 960), and the
// child's offset of 10 and size of 100 shrink with it, giving x 545 and size 50.
const LayoutCase kCases[] = {
    {"StretchFillsTheView", 540, 960, "", {kStretch}, {}, {0, 0, 540, 960}},
    {"StretchFillsTheReferenceView", 1080, 1920, "", {kStretch}, {}, {0, 0, 1080, 1920}},
    {"StretchWithMarginsScalesThem",
     540,
     960,
     "",
     {R"("anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-100,-200],"anchoredPosition":[20,0])"},
     {},
     {35, 50, 490, 860}},
    {"CentredPointAnchor", 1080, 1920, "", {R"("sizeDelta":[200,100])"}, {}, {440, 910, 200, 100}},
    {"CentredPointAnchorHalfView",
     540,
     960,
     "",
     {R"("sizeDelta":[200,100])"},
     {},
     {220, 455, 100, 50}},
    {"TopLeftAnchorWithTopLeftPivot",
     540,
     960,
     "",
     {R"("anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1],"sizeDelta":[300,120],)"
      R"("anchoredPosition":[40,-60])"},
     {},
     {20, 870, 150, 60}},
    {"BottomRightPivotOffsetInwards",
     1080,
     1920,
     "",
     {R"("anchorMin":[1,0],"anchorMax":[1,0],"pivot":[1,0],"sizeDelta":[100,100],)"
      R"("anchoredPosition":[-10,10])"},
     {},
     {970, 10, 100, 100}},
    {"PivotMovesTheRectAroundTheAnchor",
     1080,
     1920,
     "",
     {R"("pivot":[0,0],"sizeDelta":[100,100])"},
     {},
     {540, 960, 100, 100}},
    {"HorizontalStretchFixedHeight",
     1080,
     1920,
     "",
     {R"("anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"sizeDelta":[-40,150])"},
     {},
     {20, 1770, 1040, 150}},
    {"NestedPointInPoint",
     540,
     960,
     "",
     {R"("sizeDelta":[400,400],"anchoredPosition":[100,0])",
      R"("anchorMin":[0,0],"anchorMax":[0.5,1],"sizeDelta":[0,-100])"},
     {},
     {220, 405, 100, 150}},
    {"NestedThreeDeepAtReference",
     1080,
     1920,
     "",
     {kStretch, R"("anchorMin":[0,0],"anchorMax":[1,0.5],"sizeDelta":[0,0])",
      R"("anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],"sizeDelta":[50,50])"},
     {},
     {1030, 910, 50, 50}},
    {"ObjectWithoutRectCoversItsParent",
     540,
     960,
     "",
     {R"("sizeDelta":[200,200])", "", R"("anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0])"},
     {},
     {220, 430, 100, 100}},
    {"OtherReferenceResolution",
     1080,
     1920,
     R"("referenceResolution":[540,960])",
     {R"("sizeDelta":[100,50])"},
     {},
     {440, 910, 200, 100}},
    {"LocalScaleAboutThePivot",
     1080,
     1920,
     "",
     {R"("pivot":[0,0],"sizeDelta":[200,100])"},
     {"[0.5,2,1]"},
     {540, 960, 100, 200}},
    {"LocalScaleCarriesToChildren",
     1080,
     1920,
     "",
     {R"("sizeDelta":[400,400])",
      R"("pivot":[0,0],"sizeDelta":[100,100],"anchoredPosition":[10,0])"},
     {"[0.5,0.5,1]"},
     {545, 960, 50, 50}},
};

class RectLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, ScreenRect) {
  const LayoutCase& c = GetParam();
  UIFixture f(c.width, c.height);
  // The comma goes in only with extra fields; a dangling one would make the JSON invalid.
  const std::string canvas =
      std::string(R"({"type":"Canvas")") + (*c.canvas ? std::string(",") + c.canvas : "") + "}";
  f.Load(R"({"name":"Canvas","components":[)" + canvas + R"(],"children":[)" + ChainNode(c, 0) +
         "]}");
  std::string path = "Canvas";
  // Rebuilds the names ChainNode gave, such as Canvas/N0/N1, so the two must change together.
  for (std::size_t i = 0; i < c.chain.size(); ++i) path += "/N" + std::to_string(i);
  engine::GameObject* target = f.Find(path);
  // Fatal, because the target is dereferenced next.
  ASSERT_NE(target, nullptr);

  // The on-demand query of a rect transform...
  if (auto* rt = target->GetComponent<engine::RectTransform>()) {
    const Rect r = rt->screenRect();
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.w, c.expected.w);
    EXPECT_FLOAT_EQ(r.h, c.expected.h);
    // Halfway along the rect whatever the pivot is, so rows with a corner pivot tell the centre
    // from the pivot.
    EXPECT_FLOAT_EQ(rt->screenCenter().x, c.expected.x + c.expected.w / 2);
  }
  // ...and the frame's top-down walk agree.
  const auto nodes = engine::CollectUI(f.h.world(), f.view());
  // Matched by object and not by position in the list, which also holds the canvas and the objects
  // between it and the target.
  const auto it = std::find_if(nodes.begin(), nodes.end(),
                               [&](const engine::UINode& n) { return n.object == target; });
  ASSERT_NE(it, nodes.end());
  EXPECT_FLOAT_EQ(it->placement.rect.x, c.expected.x);
  EXPECT_FLOAT_EQ(it->placement.rect.y, c.expected.y);
  EXPECT_FLOAT_EQ(it->placement.rect.w, c.expected.w);
  EXPECT_FLOAT_EQ(it->placement.rect.h, c.expected.h);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectLayout, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The anchors span 270 to 810, 540 wide, and a sizeDelta of -2000 would make the width -1460. It
// stops at 0, and x falls on the default centre pivot, 270 + 540 / 2 = 540. The height isn't
// affected by this and stays 1920.
TEST(RectLayoutEdges, ShrinkingPastNothingLeavesAnEmptyRectAtThePivot) {
  UIFixture f(1080, 1920);
  f.Load(R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[{"name":"A",)"
         R"("components":[)" +
         Rt(R"("anchorMin":[0.25,0],"anchorMax":[0.75,1],"sizeDelta":[-2000,0])") + "]}]}");
  const Rect r = f.Find("Canvas/A")->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(r.w, 0);
  EXPECT_FLOAT_EQ(r.x, 540);
  EXPECT_FLOAT_EQ(r.h, 1920);
}

// Nothing runs a frame between a change and the query, so a cached rect would fail here.
TEST(RectLayoutEdges, FollowsTheTransformsOfThisMoment) {
  UIFixture f(1080, 1920);
  f.Load(R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[{"name":"A",)"
         R"("components":[)" +
         Rt(R"("sizeDelta":[100,100])") + "]}]}");
  auto* rt = f.Find("Canvas/A")->GetComponent<engine::RectTransform>();
  rt->anchoredPosition = {100, -200};
  // The view's centre (540, 960) plus the anchored offset (100, -200).
  EXPECT_EQ(rt->screenCenter(), (engine::Vec2{640, 760}));
  // The local position adds to the anchored position and doesn't replace it: 640 - 100 = 540, with
  // y as before.
  rt->transform().SetLocalPosition({-100, 0, 0});  // animation tracks move UI too
  EXPECT_EQ(rt->screenCenter(), (engine::Vec2{540, 760}));
}

// Off is inactive itself, Below is active but under Off, and Loose has no canvas above it. The
// canvas object is a node of its own, so it heads the expected list.
TEST(RectLayoutEdges, InactiveObjectsAndObjectsOutsideCanvasesAreNotDrawn) {
  UIFixture f;
  f.Load(R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[)"
         R"({"name":"Off","active":false,"components":[)" +
         Rt("") +
         R"(],"children":[)"
         R"({"name":"Below","components":[)" +
         Rt("") +
         R"(]}]},)"
         R"({"name":"On","components":[)" +
         Rt("") +
         R"(]}]},)"
         R"({"name":"Loose","components":[)" +
         Rt("") + "]}");
  std::vector<std::string> names;
  for (const auto& n : engine::CollectUI(f.h.world(), f.view())) names.push_back(n.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Canvas", "On"}));
}

TEST(RectLayoutEdges, CanvasesInSortingOrderThenHierarchyOrder) {
  UIFixture f;
  // The child has no components at all, yet it is expected in the lists below: being under a
  // canvas is enough to be collected.
  auto canvas = [](const char* name, int order) {
    return std::string(R"({"name":")") + name +
           R"(","components":[{"type":"Canvas","sortingOrder":)" + std::to_string(order) +
           R"(}],"children":[{"name":")" + name + R"(Child"}]})";
  };
  f.Load(canvas("Top", 5) + "," + canvas("First", 0) + "," + canvas("Second", 0));
  // Collects afresh at each call, so the same lambda shows the order after every change to the
  // scene.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& n : engine::CollectUI(f.h.world(), f.view())) out.push_back(n.object->name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "FirstChild", "Second", "SecondChild",
                                               "Top", "TopChild"}));
  // A canvas made last but placed inside the first one: hierarchy order, not
  // creation order, and its tree is its own (no longer the first canvas's).
  engine::GameObject* nested = f.h.world().CreateObject("Nested");
  nested->AddComponent<engine::Canvas>();
  f.h.world().CreateObject("NestedChild", nested);
  // Until here Nested is a root made after the others; as a child of First it sorts before Second,
  // which has the same order 0.
  nested->SetParent(f.Find("First"));
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "FirstChild", "Nested", "NestedChild",
                                               "Second", "SecondChild", "Top", "TopChild"}));
  // Order 9 beats Top's 5, so the nested canvas leaves its place in the hierarchy and takes its
  // child with it.
  nested->GetComponent<engine::Canvas>()->sortingOrder = 9;
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "FirstChild", "Second", "SecondChild",
                                               "Top", "TopChild", "Nested", "NestedChild"}));
}

}  // namespace
