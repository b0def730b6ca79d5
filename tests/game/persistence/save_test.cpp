#include "game/persistence/Save.h"

#include <gtest/gtest.h>

#include "engine/ui/UIText.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/core/Notifications.h"
#include "game/levels/LevelConverter.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "tests/game/support/GameFixture.h"

using Enums::EventName;
using game_testing::GameFixture;
using game_testing::GameFixtureOptions;

namespace {

constexpr const char* kFirstRun = R"({"level":1,"bestScore":0})";

std::string Stored(GameFixture& fx, const char* key = SaveController::kKey) {
  return fx.engine().prefs().GetString(key, "<none>");
}

int PrefsWrites(const GameFixture& fx, std::size_t since, const std::string& key) {
  int n = 0;
  for (const auto& j : fx.TraceSince(since, "prefs"))
    if (j.value("key", "") == key) ++n;
  return n;
}

std::vector<nlohmann::json> AnalyticsNamed(const GameFixture& fx, std::size_t since,
                                           const std::string& name) {
  std::vector<nlohmann::json> out;
  for (auto& j : fx.TraceSince(since, "analytics"))
    if (j.value("name", "") == name) out.push_back(j);
  return out;
}

SaveModel::SaveObject& Record(GameFixture& fx) {
  return fx.model().saveModel->saveObject;
}

}  // namespace

TEST(SaveRecord, FirstRunWritesTheFirstRecordBeforeAnythingElse) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  EXPECT_EQ(Stored(fx), kFirstRun);
  EXPECT_EQ(Record(fx).level, 1);
  EXPECT_EQ(Record(fx).bestScore, 0);
  const auto prefs = fx.Trace("prefs");
  ASSERT_FALSE(prefs.empty());
  EXPECT_EQ(prefs.front().value("key", ""), "Save");
  EXPECT_EQ(fx.Trace().front().value("ev", ""), "prefs")
      << "the record is written before anything else happens";
  GameUIView* hud = fx.view().canvasView->gameUIView;
  EXPECT_EQ(hud->levelText->text, "L E V E L  1");
  EXPECT_EQ(hud->bestScore->text, "BEST  0");
}

TEST(SaveRecord, AStoredRecordIsReadBackAndNotRewritten) {
  GameFixture fx;
  fx.engine().prefs().SetString("Save", R"({"level":7,"bestScore":42})");
  const std::size_t mark = fx.TraceMark();
  ASSERT_TRUE(fx.Start());
  EXPECT_EQ(Record(fx).level, 7);
  EXPECT_EQ(Record(fx).bestScore, 42);
  EXPECT_EQ(fx.controller().levelConverter->levelNumber, 7);
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  42");
}

TEST(SaveRecord, ASecondLaunchReadsBackTheLastWrite) {
  std::string saved;
  {
    GameFixture first;
    first.engine().prefs().SetString("Save", R"({"level":3,"bestScore":9})");
    ASSERT_TRUE(first.Start());
    Deliver(nullptr, first.controller().saveController, 2, EventName::LevelComplete);
    first.model().score = 15;
    Deliver(nullptr, first.controller().saveController, 2, EventName::EndGame);
    saved = Stored(first);
  }
  EXPECT_EQ(saved, R"({"level":4,"bestScore":15})");
  GameFixture second;
  second.engine().prefs().SetString("Save", saved);
  ASSERT_TRUE(second.Start());
  EXPECT_EQ(Record(second).level, 4);
  EXPECT_EQ(Record(second).bestScore, 15);
}

TEST(SaveRecord, AnInvalidRecordIsKeptAsideAndTheGameStartsOver) {
  const char* cases[] = {
      "",                                        // empty
      "not json",                                // not JSON
      "[1, 2]",                                  // not an object
      "{}",                                      // no keys
      R"({"level":4})",                          // missing bestScore
      R"({"bestScore":4})",                      // missing level
      R"({"level":"4","bestScore":0})",          // wrong type
      R"({"level":true,"bestScore":0})",         // wrong type
      R"({"level":1.5,"bestScore":0})",          // not an integer
      R"({"level":1,"bestScore":null})",         // wrong type
      R"({"level":0,"bestScore":0})",            // no level 0
      R"({"level":-3,"bestScore":0})",           // negative level
      R"({"level":2,"bestScore":-1})",           // negative best score
      R"({"level":99999999999,"bestScore":0})",  // out of range
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    GameFixtureOptions options;
    options.expectCleanStart = false;
    GameFixture fx(options);
    fx.engine().prefs().SetString("Save", text);
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(Stored(fx, SaveController::kCorruptKey), text);
    EXPECT_EQ(Stored(fx), kFirstRun);
    EXPECT_EQ(Record(fx).level, 1);
    EXPECT_EQ(Record(fx).bestScore, 0);
    EXPECT_EQ(fx.controller().levelConverter->levelNumber, 1);
    const auto errors = fx.Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Save.corrupt"), std::string::npos) << errors[0];
  }
}

TEST(SaveRecord, ParseRecordNamesWhatIsWrong) {
  SaveModel::SaveObject record;
  std::string error;
  EXPECT_TRUE(SaveController::ParseRecord(R"({"level":21,"bestScore":3})", record, error)) << error;
  EXPECT_EQ(record.level, 21);
  EXPECT_EQ(record.bestScore, 3);
  // Extra keys are tolerated: the record is what it needs.
  EXPECT_TRUE(SaveController::ParseRecord(R"({"bestScore":3,"level":2,"extra":1})", record, error))
      << error;
  EXPECT_EQ(record.level, 2);

  record = {};
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":0,"bestScore":3})", record, error));
  EXPECT_NE(error.find("level"), std::string::npos) << error;
  EXPECT_EQ(record.level, 1) << "a rejected text leaves the record alone";
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":1,"bestScore":-2})", record, error));
  EXPECT_NE(error.find("bestScore"), std::string::npos) << error;
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":1})", record, error));
  EXPECT_NE(error.find("bestScore"), std::string::npos) << error;
}

TEST(SaveRecord, StoredTextIsCompactInFieldOrder) {
  SaveModel::SaveObject record;
  record.level = 12;
  record.bestScore = 345;
  EXPECT_EQ(engine::ToJsonText(record), R"({"level":12,"bestScore":345})");
}

TEST(SaveRecord, GameOverWithoutANewBestScoreWritesNothing) {
  struct Case {
    const char* name;
    int score;
  };
  for (const Case c :
       {Case{"equal to the best", 5}, Case{"below the best", 3}, Case{"level mode", 0}}) {
    SCOPED_TRACE(c.name);
    GameFixture fx;
    fx.engine().prefs().SetString("Save", R"({"level":2,"bestScore":5})");
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(fx.RunUntilAnalyticsReady());
    fx.model().score = c.score;
    const std::size_t mark = fx.TraceMark();
    Deliver(nullptr, fx.controller().saveController, 2, EventName::EndGame);
    EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
    EXPECT_TRUE(AnalyticsNamed(fx, mark, "best_score").empty());
    EXPECT_EQ(Record(fx).bestScore, 5);
    EXPECT_EQ(fx.model().score, 0);
    EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  5");
  }
}

TEST(SaveRecord, ABeatenBestScoreIsLoggedShownAndStored) {
  GameFixture fx;
  fx.engine().prefs().SetString("Save", R"({"level":2,"bestScore":5})");
  ASSERT_TRUE(fx.Start());
  ASSERT_TRUE(fx.RunUntilAnalyticsReady());
  fx.model().score = 6;
  const std::size_t mark = fx.TraceMark();
  Deliver(nullptr, fx.controller().saveController, 2, EventName::EndGame);
  const auto events = AnalyticsNamed(fx, mark, "best_score");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["params"], nlohmann::json({{"points", "6"}}));
  EXPECT_EQ(Record(fx).bestScore, 6);
  EXPECT_EQ(Stored(fx), R"({"level":2,"bestScore":6})");
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 1);
  EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  6");
  EXPECT_EQ(fx.model().score, 0);
}

TEST(SaveRecord, LevelCompletionKeepsCountingPastTheLastTemplate) {
  GameFixture fx;
  fx.engine().prefs().SetString("Save", R"({"level":20,"bestScore":0})");
  ASSERT_TRUE(fx.Start());
  const std::size_t mark = fx.TraceMark();
  Deliver(nullptr, fx.controller().saveController, 2, EventName::LevelComplete);
  EXPECT_EQ(Record(fx).level, 21);
  EXPECT_EQ(fx.controller().levelConverter->levelNumber, 21);
  EXPECT_EQ(Stored(fx), R"({"level":21,"bestScore":0})");
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 1);
}

TEST(SaveRecord, OtherEventsLeaveTheRecordAlone) {
  GameFixture fx;
  ASSERT_TRUE(fx.Start());
  fx.model().score = 50;
  const std::size_t mark = fx.TraceMark();
  for (EventName e : {EventName::StartGame, EventName::GoMenu, EventName::NewBestScore,
                      EventName::TryContinue, EventName::SetInfinityMode})
    Deliver(nullptr, fx.controller().saveController, 2, e);
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_EQ(fx.model().score, 50);
}

TEST(SaveRecord, QuittingDuringADeathStoresTheBeatenBestScore) {
  GameFixture fx;
  fx.engine().prefs().SetString("Save", R"({"level":2,"bestScore":5})");
  ASSERT_TRUE(fx.Start());
  ASSERT_TRUE(fx.RunUntilAnalyticsReady());
  SaveController* save = fx.controller().saveController;
  fx.model().score = 30;

  // No death pending: quitting stores nothing (the score of a live run is not final).
  std::size_t mark = fx.TraceMark();
  save->SaveBeforeQuit();
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_EQ(Record(fx).bestScore, 5);

  // The death starts the sequence that game over would end seconds later.
  Deliver(nullptr, fx.controller().ballDestroyController, 1, EventName::EndGame);
  ASSERT_TRUE(fx.controller().ballDestroyController->pending());
  mark = fx.TraceMark();
  save->SaveBeforeQuit();
  EXPECT_EQ(Stored(fx), R"({"level":2,"bestScore":30})");
  EXPECT_EQ(AnalyticsNamed(fx, mark, "best_score").size(), 1u);
  EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  30");

  // Asked twice (or game over after all): nothing more is written or logged.
  mark = fx.TraceMark();
  save->SaveBeforeQuit();
  Deliver(nullptr, save, 2, EventName::EndGame);
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_TRUE(AnalyticsNamed(fx, mark, "best_score").empty());
  EXPECT_EQ(fx.model().score, 0);
}
