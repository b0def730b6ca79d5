/*
 * Checks how notifications travel from a root to controllers. Probe components write their label
 * and phase into one journal owned by the Bus fixture, so a whole sequence of handler calls can be
 * compared as a list of strings. The fixture makes a world and a root before a test body runs, and
 * Make adds probes in the order they are expected to be called. Broadcasts start at Notify on the
 * root, single handler calls go through Deliver, and one test follows both through a trace file.
 */
#include <gtest/gtest.h>

#include "game/GameComponents.h"
#include "game/core/App.h"
#include "game/core/Notifications.h"
#include "tests/support/TestSupport.h"

namespace {

using Enums::EventName;

// Records every handler call as "label:phase".
class Probe : public Controller {
  ENGINE_COMPONENT(Probe)
 public:
  std::string label;
  // Not owned. While it is null the handlers record nothing, which is how the probes of the trace
  // test run, since they are added without Make.
  std::vector<std::string>* journal = nullptr;
  // Run inside this probe's phase-1 handler, to change activity mid-broadcast.
  std::function<void()> onFirstPhase;

  void Initialize() override {}
  void OnInitialNotification(EventName, engine::Object*, const NotificationParams&) override {
    // The note comes before the hook, so this probe's own entry precedes anything the hook sets
    // off.
    Note(1);
    if (onFirstPhase) onFirstPhase();
  }
  void OnNotification(EventName, engine::Object*, const NotificationParams&) override { Note(2); }
  void OnLateNotification(EventName, engine::Object*, const NotificationParams&) override {
    Note(3);
  }

 private:
  void Note(int phase) {
    if (journal) journal->push_back(label + ":" + std::to_string(phase));
  }
};

struct Bus : ::testing::Test {
  testing_support::HeadlessEngine h;
  std::vector<std::string> journal;
  App* app = nullptr;
  void SetUp() override {
    h.world().CreateScene("Bus");
    // A root without camera or composites still carries the bus (its start-up
    // reports what is missing and stops).
    app = h.world().CreateObject("Root")->AddComponent<App>();
  }
  Probe* Make(const std::string& label) {
    auto* p = h.world().CreateObject(label)->AddComponent<Probe>();
    p->label = label;
    p->journal = &journal;
    return p;
  }
};

TEST_F(Bus, EveryControllerGetsPhaseOneBeforeAnyGetsPhaseTwo) {
  Make("a");
  Make("b");
  app->Notify(EventName::TapLeft, app, {});
  // Within a phase the order is that of creation, and a phase runs through both probes before the
  // next one begins.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2", "a:3", "b:3"}));
}

TEST_F(Bus, ABroadcastWithoutControllersCallsNothing) {
  app->Notify(EventName::StartGame, app, {});
  EXPECT_TRUE(journal.empty());
}

TEST_F(Bus, TheListIsFixedForTheWholeBroadcast) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  Probe* c = Make("c");
  // c is inactive when Notify starts, so it is not on the list, although the hook activates it
  // before phase 2.
  c->gameObject()->SetActive(false);
  // a's first phase deactivates b and activates c.
  a->onFirstPhase = [&] {
    b->gameObject()->SetActive(false);
    c->gameObject()->SetActive(true);
  };
  app->Notify(EventName::StartGame, app, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2", "a:3", "b:3"}))
      << "b, deactivated mid-way, still gets the later phases; c, activated, gets none";
}

TEST_F(Bus, ControllersOnInactiveObjectsGetDirectDeliveriesButNoBroadcast) {
  Probe* hidden = Make("hidden");
  hidden->gameObject()->SetActive(false);
  app->Notify(EventName::EndGame, app, {});
  EXPECT_TRUE(journal.empty());
  // Deliver runs just the phase it is given and ignores activity, so asking for 2 and then 1 is
  // recorded in that order.
  Deliver(app, hidden, 2, EventName::EndGame);
  Deliver(app, hidden, 1, EventName::EndGame);
  EXPECT_EQ(journal, (std::vector<std::string>{"hidden:2", "hidden:1"}));
}

TEST_F(Bus, DeliveriesAreTracedWithTheirHandlerDepth) {
  testing_support::TempDir dir;
  // The trace path has to be in the config when an engine is built, and the fixture's engine
  // exists already, so this test builds a second one.
  engine::EngineConfig config;
  config.traceFile = (dir / "trace.jsonl").string();
  testing_support::HeadlessEngine traced(config);
  traced.world().CreateScene("Bus");
  App* root = traced.world().CreateObject("Root")->AddComponent<App>();
  auto* outer = traced.world().CreateObject("outer")->AddComponent<Probe>();
  auto* inner = traced.world().CreateObject("inner")->AddComponent<Probe>();
  inner->gameObject()->SetActive(false);
  // This delivery is made from inside outer's handler and is therefore traced at depth 1; the
  // later one from the test body has depth 0.
  outer->onFirstPhase = [&] { Deliver(outer, inner, 2, EventName::GoMenu); };
  root->Notify(EventName::TapRight, root, {});
  Deliver(root, inner, 2, EventName::EndGame);
  // The file is read once its writer is gone. root, outer and inner must not be used after this.
  traced.engine.reset();
  std::vector<std::string> seen;
  for (const auto& line : testing_support::ReadLines(dir / "trace.jsonl")) {
    auto j = nlohmann::json::parse(line);
    if (j["ev"] == "broadcast")
      seen.push_back("broadcast " + j["name"].get<std::string>() + " from " +
                     j["from"].get<std::string>());
    if (j["ev"] == "deliver")
      seen.push_back("deliver " + j["name"].get<std::string>() + " to " +
                     j["to"].get<std::string>() + " from " + j["from"].get<std::string>() +
                     " phase " + std::to_string(j["phase"].get<int>()) + " depth " +
                     std::to_string(j["depth"].get<int>()));
  }
  // The names are component types, not object names. The broadcast's own handler calls add no
  // deliver lines.
  EXPECT_EQ(seen, (std::vector<std::string>{"broadcast TapRight from App",
                                            "deliver GoMenu to Probe from Probe phase 2 depth 1",
                                            "deliver EndGame to Probe from App phase 2 depth 0"}));
}

TEST_F(Bus, ElementsRebindToANewRootAfterTheirRootIsGone) {
  // A root whose start-up did not complete does not register.
  EXPECT_EQ(App::Instance, nullptr);
  Probe* p = Make("p");
  // This first call binds p to the old root, so the check below tests a rebinding and not a first
  // lookup.
  EXPECT_EQ(p->App(), app);
  h.world().Destroy(app->gameObject());
  App* second = h.world().CreateObject("Root2")->AddComponent<App>();
  EXPECT_EQ(p->App(), second) << "an element binds to the new root at its next call";
}

}  // namespace
