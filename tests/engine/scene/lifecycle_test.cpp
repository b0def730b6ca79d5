/*
 * Checks when the world creates, starts, updates and frees objects, and what lookups see
 * meanwhile. Recorder components write their steps to the shared journal; tests change the world,
 * run frames through the headless engine and compare the journal. Creation happens as soon as a
 * component is active, start and update wait for a frame, and memory is freed only at a frame's
 * end.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/TestComponents.h"
#include "tests/support/TestSupport.h"

using engine::GameObject;
using test_components::Journal;
using test_components::Recorder;

namespace test_components {
// A static inside the function is built on first use, so it is ready whichever test file asks
// first.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}
}  // namespace test_components

namespace {

struct Lifecycle : ::testing::Test {
  testing_support::HeadlessEngine h;
  // Bound to the engine's world, so it must stay declared after h.
  engine::World& w = h.world();
  void SetUp() override {
    // The journal outlives each test and would otherwise still hold the steps of the one before.
    Journal().clear();
    w.CreateScene("Test");
  }
  // Labelled before it becomes active, so the creation step sees the label.
  Recorder* Make(const std::string& label, GameObject* parent = nullptr) {
    GameObject* o = w.CreateObject(label, parent);
    // Adding a component to an active object runs its creation step at once, before a label can be
    // set.
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    r->label = label;
    o->SetActive(true);
    return r;
  }
};

TEST_F(Lifecycle, CreationThenFirstFrameThenPerFrameInCreationOrder) {
  Make("a");
  Make("b");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a:create", "b:create"}));
  // Within the first frame all starts come before any update.
  h.Frames(2);
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"a:create", "b:create", "a:start", "b:start", "a:update@0",
                                      "b:update@0", "a:update@1", "b:update@1"}));
}

class Spawner : public engine::Behaviour {
  ENGINE_COMPONENT(Spawner)
 protected:
  void OnUpdate() override {
    // Without this guard another object would be made in each further frame.
    if (done) return;
    done = true;
    auto* r = engine::Engine::Get().world().CreateObject("late")->AddComponent<Recorder>();
    r->label = "late";
  }

 public:
  bool done = false;
};

TEST_F(Lifecycle, ObjectCreatedDuringAFrameStartsInTheNext) {
  w.CreateObject("spawner")->AddComponent<Spawner>();
  h.Frames(1);
  // The label was still empty at creation, hence ":create". Neither a start nor an update follows
  // in the same frame.
  EXPECT_EQ(Journal(), std::vector<std::string>{":create"}) << "created at once, labelled after";
  Journal().clear();
  h.Frames(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"late:start", "late:update@1"}));
}

TEST_F(Lifecycle, InactiveObjectsGetNoStepsAndCreationWaitsForActivation) {
  GameObject* parent = w.CreateObject("parent");
  parent->SetActive(false);
  GameObject* child = w.CreateObject("child", parent);
  auto* r = child->AddComponent<Recorder>();
  r->label = "c";
  h.Frames(2);
  EXPECT_TRUE(Journal().empty()) << "an inactive object is neither created nor stepped";
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(Journal(), std::vector<std::string>{"c:create"});
  h.Frames(1);
  // Frames 0 and 1 passed while it was inactive, so its first update is in frame 2.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"c:create", "c:start", "c:update@2"}));
}

// Deep is active itself but lies under an inactive parent, which is enough to hide it from lookups
// across the world.
TEST_F(Lifecycle, LookupsSeeActiveObjectsOnlyButChildPathsSeeInactiveOnes) {
  GameObject* root = w.CreateObject("Root");
  GameObject* hidden = w.CreateObject("Hidden", root);
  hidden->SetTag("T");
  GameObject* deep = w.CreateObject("Deep", hidden);
  deep->AddComponent<Recorder>();
  hidden->SetActive(false);

  EXPECT_EQ(w.Find("Hidden"), nullptr);
  EXPECT_EQ(w.FindWithTag("T"), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->FindChild("Hidden"), hidden);
  EXPECT_EQ(root->FindPath("Hidden/Deep"), deep);
  EXPECT_EQ(deep->GetComponent<Recorder>() != nullptr, true)
      << "an object's own components are always reachable";

  hidden->SetActive(true);
  EXPECT_EQ(w.Find("Deep"), deep);
  EXPECT_EQ(w.FindWithTag("T"), hidden);
  EXPECT_NE(root->GetComponentInChildren<Recorder>(), nullptr);
}

TEST_F(Lifecycle, AllComponentsOfATypeComeInCreationOrderAndTheListStaysFixed) {
  std::vector<Recorder*> made;
  for (int i = 0; i < 4; ++i) made.push_back(Make("r" + std::to_string(i)));
  made[2]->gameObject()->SetActive(false);
  auto list = w.FindObjectsOfType<Recorder>();
  ASSERT_EQ(list, (std::vector<Recorder*>{made[0], made[1], made[3]}));
  // A handler that changes activity while the list is walked does not change the list.
  made[1]->gameObject()->SetActive(false);
  made[2]->gameObject()->SetActive(true);
  EXPECT_EQ(list.size(), 3u);
  // r2 returns to its old place between r0 and r3, not to the end.
  EXPECT_EQ(w.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{made[0], made[2], made[3]}));

  // Components made and destroyed after the first lookup keep their places
  // (the lists of each type are kept up, not rebuilt), other types too.
  w.Destroy(made[0]->gameObject());
  made.push_back(Make("r4"));
  EXPECT_EQ(w.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{made[2], made[3], made[4]}));
  h.Frames(1);
  // A child of r3, yet listed after r4: the order is that of creation, not of the tree.
  made.push_back(Make("r5", made[3]->gameObject()));
  EXPECT_EQ(w.FindObjectsOfType<Recorder>(),
            (std::vector<Recorder*>{made[2], made[3], made[4], made[5]}));
  // A lookup by base class finds r2, r3, r4 and r5; r0 is destroyed and r1 inactive.
  EXPECT_EQ(w.FindObjectsOfType<engine::Behaviour>().size(), 4u);
  EXPECT_EQ(w.FindObjectOfType<Recorder>([](const Recorder& r) { return r.label == "r4"; }),
            made[4]);
}

TEST_F(Lifecycle, DestructionIsDeferredButHandlesReadGoneAtOnce) {
  GameObject* parent = w.CreateObject("P");
  GameObject* child = w.CreateObject("C", parent);
  auto* r = child->AddComponent<Recorder>();
  r->label = "c";
  // Raw pointers would dangle once the frame below has run, while handles can still be asked.
  engine::Handle<GameObject> hp = parent, hc = child;
  engine::Handle<Recorder> hr = r;
  w.Destroy(parent);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc) << "children go with their parent";
  EXPECT_FALSE(hr) << "components go with their object";
  EXPECT_EQ(w.Find("P"), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(w.activeScene()->objects().size(), 2u) << "memory is freed at the end of the frame";
  w.Destroy(parent);  // destroying twice is harmless
  // Drops the creation entry, so that only steps after the destruction could appear.
  Journal().clear();
  h.Frames(1);
  EXPECT_TRUE(Journal().empty()) << "a destroyed behaviour gets no steps";
  EXPECT_TRUE(w.activeScene()->objects().empty());
  w.Destroy(hp.get());  // a gone handle gives null, which is harmless too
}

TEST_F(Lifecycle, ReparentingKeepsWorldPlacement) {
  GameObject* a = w.CreateObject("A");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalRotation(engine::Quat::FromEulerZ(90));
  a->transform().SetLocalScale({2, 2, 1});
  GameObject* b = w.CreateObject("B");
  b->transform().SetPosition({12, 1, 0});
  // The world offset from A is (2, 1). Turned by -90 degrees it is (1, -2), and halved by A's
  // scale it gives the local (0.5, -1). The scale becomes 1 / 2 = 0.5 in the same way.
  b->SetParent(a);
  const engine::Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 12, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  const engine::Vec3 local = b->transform().localPosition();
  EXPECT_NEAR(local.x, 0.5, 1e-5);  // (2, 1) rotated by -90 and halved
  EXPECT_NEAR(local.y, -1, 1e-5);
  EXPECT_NEAR(b->transform().localScale().x, 0.5, 1e-6);
  // A moves by -10 in x, so B goes from 12 to 2.
  a->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(b->transform().position().x, 2, 1e-5) << "children move with their parent";
  // The local x of 0.5 is now read as a world position, so B jumps from 2 to 0.5.
  b->SetParent(nullptr, false);
  EXPECT_NEAR(b->transform().position().x, 0.5, 1e-5)
      << "keepWorld=false keeps the local placement";
}

}  // namespace
