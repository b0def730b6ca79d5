/*
 * Checks the analytics hub and the Firebase back end inside a headless engine. Start has to run
 * before the other helpers, since back ends and hub are objects in the engine's world. The fake
 * back ends write to one shared journal, which shows the order of calls across them. The Firebase
 * tests read analytics.jsonl and the log from the engine's data folder instead.
 */
#include "game/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/TestSupport.h"

using testing_support::ReadLines;

namespace {

// A back end whose readiness the test sets.
class TestBackEnd : public AnalyticsEvents {
  ENGINE_COMPONENT(TestBackEnd)
 public:
  std::string label;
  bool ready = false;
  // Not owned; while null, calls go unrecorded.
  std::vector<std::string>* journal = nullptr;
  bool Ready() override { return ready; }
  void Initialize() override {
    if (journal) journal->push_back(label + ":init");
  }
  // Parameters are dropped, so the journal holds just labels and names.
  void LogEvent(const std::string& name, const std::optional<AnalyticsParams>&) override {
    if (journal) journal->push_back(label + ":" + name);
  }
};

struct Hub : ::testing::Test {
  std::unique_ptr<testing_support::HeadlessEngine> h;
  std::vector<std::string> journal;
  void Start(double dt = 1.0 / 60, const std::string& deps = "") {
    engine::EngineConfig c;
    c.fixedDeltaTime = dt;
    if (!deps.empty()) c.settings["analytics-deps"] = deps;
    h = std::make_unique<testing_support::HeadlessEngine>(c);
    h->world().CreateScene("Analytics");
  }
  AnalyticsController* MakeHub(std::vector<AnalyticsEvents*> backEnds) {
    engine::GameObject* o = h->world().CreateObject("Hub");
    // The object stays inactive while the list is filled, so that activating it starts a hub that
    // already knows its back ends.
    o->SetActive(false);
    auto* hub = o->AddComponent<AnalyticsController>();
    for (auto* b : backEnds) hub->analyticsEvents.emplace_back(b);
    o->SetActive(true);
    return hub;
  }
  TestBackEnd* MakeBackEnd(const std::string& label, bool ready) {
    auto* b = h->world().CreateObject(label)->AddComponent<TestBackEnd>();
    b->label = label;
    b->ready = ready;
    b->journal = &journal;
    return b;
  }
};

TEST_F(Hub, InitialisesBackEndsInOrderAndForwardsOnlyToReadyOnes) {
  Start();
  auto* a = MakeBackEnd("a", true);
  auto* b = MakeBackEnd("b", false);
  auto* c = MakeBackEnd("c", true);
  auto* hub = MakeHub({a, b, c});
  EXPECT_EQ(AnalyticsController::Instance, hub);
  hub->LogEvent("try_continue");
  // The second back end is initialised too: readiness gates events, not initialisation.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:init", "b:init", "c:init", "a:try_continue",
                                               "c:try_continue"}));
  journal.clear();
  // Readiness is asked again for each event, so a back end that answered yes before can drop out.
  a->ready = c->ready = false;
  hub->LogEvent("lost");  // nobody ready: dropped without a word
  EXPECT_TRUE(journal.empty());
}

TEST_F(Hub, AHubCreatedLateLogsThePassedMilestonesAtOnce) {
  Start(1.0);  // one second per frame: 720 frames are 12 minutes
  auto* a = MakeBackEnd("a", true);
  // The session clock runs without a hub, so 5 and 10 minutes have passed when one appears.
  h->Frames(720);
  MakeHub({a});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:init", "a:game_session_duration_5",
                                               "a:game_session_duration_10"}));
  h->Frames(180);  // frames 720 to 899: the 15-minute mark is frame 900
  EXPECT_EQ(journal.size(), 3u);
  h->Frames(1);
  EXPECT_EQ(journal.back(), "a:game_session_duration_15");
  h->Frames(20 * 60);
  EXPECT_EQ(journal.back(), "a:game_session_duration_30");
  // The last frame is number 2100, which is 35 minutes. The six entries are the initialisation,
  // the marks 5, 10 and 15, and two more ending with 30, so no mark exists at 35.
  EXPECT_EQ(journal.size(), 6u);
}

struct Firebase : Hub {
  FirebaseController* backEnd = nullptr;
  AnalyticsController* hub = nullptr;
  void StartFirebase(const std::string& deps = "") {
    Start(1.0 / 60, deps);
    backEnd = h->world().CreateObject("Firebase")->AddComponent<FirebaseController>();
    hub = MakeHub({backEnd});
  }
  std::vector<nlohmann::json> Events() {
    std::vector<nlohmann::json> out;
    // One JSON document per line; a malformed line throws and fails the test.
    for (const auto& line : ReadLines(h->data / "analytics.jsonl"))
      out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

TEST_F(Firebase, BecomesReadyWhenTheCheckCompletesAndSendsStringParameters) {
  StartFirebase();
  h->Frames(1);
  EXPECT_FALSE(backEnd->Ready());
  hub->LogEvent("early");  // lost while the check runs
  h->Frames(12);           // due 0.2 s after the first frame
  EXPECT_TRUE(backEnd->Ready());
  hub->LogEvent("lvl_complete", AnalyticsParams{{"level", 3}});
  hub->LogEvent("try_continue");
  const auto events = Events();
  // Two, not three: the early event was dropped rather than queued until the check ended.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "lvl_complete");
  EXPECT_EQ(events[0]["params"]["level"], "3") << "every parameter is sent as text";
  EXPECT_TRUE(events[0]["time"].is_number());
  EXPECT_EQ(events[1]["name"], "try_continue");
  EXPECT_FALSE(events[1].contains("params"))
      << "an event without parameters uses the name-only call";
}

TEST_F(Firebase, AFailedCheckLogsTheStatusAndNeverBecomesReady) {
  StartFirebase("unavailable-missing");
  std::vector<std::string> errors;
  // A full second, well past the 0.2 s the check takes.
  h->Frames(60);
  EXPECT_FALSE(backEnd->Ready());
  hub->LogEvent("best_score", AnalyticsParams{{"points", 40}});
  EXPECT_TRUE(Events().empty());
  const std::string log = testing_support::ReadFile(h->data / "tapclimb.log");
  EXPECT_NE(log.find("error: Could not resolve all Firebase dependencies: unavailable-missing"),
            std::string::npos)
      << log;
}

TEST_F(Firebase, AnEventFileThatCannotBeWrittenIsReportedOnceInTheLog) {
  Start();
  // The folder must exist before the first write, but its parent is known only after Start, so the
  // set-up is done by hand here.
  std::filesystem::create_directory(h->data / "analytics.jsonl");  // a folder in its place
  backEnd = h->world().CreateObject("Firebase")->AddComponent<FirebaseController>();
  hub = MakeHub({backEnd});
  h->Frames(20);
  // Without readiness no write would be tried and the log check would prove nothing.
  ASSERT_TRUE(backEnd->Ready());
  for (int i = 0; i < 3; ++i) hub->LogEvent("try_continue");
  const std::string log = testing_support::ReadFile(h->data / "tapclimb.log");
  const auto first = log.find("analytics.jsonl: cannot open (Is a directory)");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("analytics.jsonl", first + 1), std::string::npos) << "reported once: " << log;
}

}  // namespace
