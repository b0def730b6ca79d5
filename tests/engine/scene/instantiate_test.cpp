/*
 * Checks that Instantiate makes a deep, independent copy of an object tree. The fixture writes a
 * prefab with a root and an inactive child whose components refer to each other; tests load it as
 * a template, copy it into the world and compare the two. References within the tree must be moved
 * to the copy, while those leading out of it stay as they are.
 */
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "tests/engine/scene/TestComponents.h"
#include "tests/support/TestSupport.h"

using engine::GameObject;
using test_components::Recorder;

namespace {

struct Instantiating : ::testing::Test {
  testing_support::HeadlessEngine h;
  void SetUp() override {
    // Registered before a prefab is loaded, since the JSON names the component type only by its
    // text.
    test_components::RegisterTestComponents(h.engine->registry());
    h.world().CreateScene("Test");
    h.AddContent("Prefabs/Pair.json", R"({
      "name": "Pair", "tag": "Kind", "position": [1, 2, 0],
      "components": [{"type": "Recorder", "label": "root", "count": 3, "target": "Pair/Child",
                      "peer": "Pair/Child", "numbers": [1, 2]}],
      "children": [{"name": "Child", "active": false, "scale": [2, 3, 1],
                    "components": [{"type": "Recorder", "label": "child", "target": "Pair"}]}]
    })");
  }
};

TEST_F(Instantiating, CopiesObjectsComponentsAndFieldsDeeply) {
  auto tmpl = h.engine->resources().Load<engine::Template>("Prefabs/Pair");
  ASSERT_TRUE(tmpl);
  GameObject* copy = h.world().Instantiate(*tmpl->root());
  ASSERT_NE(copy, tmpl->root());
  EXPECT_EQ(copy->name(), "Pair");
  EXPECT_EQ(copy->tag(), "Kind");
  EXPECT_EQ(copy->transform().position(), (engine::Vec3{1, 2, 0}));
  GameObject* child = copy->FindChild("Child");
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->activeSelf());
  EXPECT_EQ(child->transform().localScale(), (engine::Vec3{2, 3, 1}));

  auto* r = copy->GetComponent<Recorder>();
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, tmpl->root()->GetComponent<Recorder>());
  EXPECT_EQ(r->count, 3);
  EXPECT_EQ(r->numbers, (std::vector<std::int32_t>{1, 2}));
  // References inside the copied tree point into the copy, not the template.
  EXPECT_EQ(r->target.get(), child);
  EXPECT_EQ(r->peer.get(), child->GetComponent<Recorder>());
  EXPECT_EQ(child->GetComponent<Recorder>()->target.get(), copy);

  // The copy is independent of the template.
  r->numbers.push_back(9);
  // Still the two numbers from the file; a shared list would now have three.
  EXPECT_EQ(tmpl->root()->GetComponent<Recorder>()->numbers.size(), 2u);
}

TEST_F(Instantiating, ReferencesOutsideTheCopiedTreeAreKept) {
  GameObject* outside = h.world().CreateObject("Outside");
  GameObject* src = h.world().CreateObject("Src");
  auto* r = src->AddComponent<Recorder>();
  r->target = outside;
  // The source is a live object of the world here, not the root of a template.
  GameObject* copy = h.world().Instantiate(*src);
  EXPECT_EQ(copy->GetComponent<Recorder>()->target.get(), outside);
}

TEST_F(Instantiating, CopyOfAChildUnderANewParentKeepsItsLocalPlacement) {
  auto tmpl = h.engine->resources().Load<engine::Template>("Prefabs/Pair");
  GameObject* parent = h.world().CreateObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  GameObject* copy = h.world().Instantiate(*tmpl->root(), parent);
  EXPECT_EQ(copy->parent(), parent);
  // The local (1, 2, 0) is kept and the parent adds (10, 0, 0), so the copy stands at (11, 2, 0).
  EXPECT_EQ(copy->transform().position(), (engine::Vec3{11, 2, 0}));
}

TEST_F(Instantiating, CopiesRunTheirCreationStepsAfterTheWholeTreeExists) {
  // Cleared before the template is loaded, so the single entry expected below also shows that
  // loading runs no creation step. That it reads "root:create" shows the label was copied before
  // the step ran.
  test_components::Journal().clear();
  auto tmpl = h.engine->resources().Load<engine::Template>("Prefabs/Pair");
  h.world().Instantiate(*tmpl->root());
  // The child is inactive, so only the root is created.
  EXPECT_EQ(test_components::Journal(), std::vector<std::string>{"root:create"});
  EXPECT_TRUE(test_components::Journal().size() == 1);
}

}  // namespace
