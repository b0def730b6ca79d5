/*
 * Checks how the player's level and best score survive between runs: they are read or created at
 * start, raised by a completed level, by game over and by quitting, and put aside under another
 * key when the stored text cannot be used. Most tests store a text before Start, since that is
 * when it is read, then deliver an event straight to the save controller. They compare the record
 * in the model with the stored text, and often with the HUD label and the trace of preference
 * writes and analytics events. A trace mark taken just before the step under test keeps earlier
 * entries out of the counts.
 */
#include "game/persistence/Save.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>

#include "engine/platform/Termination.h"
#include "engine/ui/UIText.h"
#include "game/GameSetup.h"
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

// The tests compare stored text as a whole string, so this must match the writer's output exactly,
// including the order of the fields and the lack of spaces.
constexpr const char* kFirstRun = R"({"level":1,"bestScore":0})";

// The fallback text makes an absent key visible in a failed comparison, since no test stores it as
// a value.
std::string Stored(GameFixture& fx, const char* key = SaveController::kKey) {
  return fx.engine().prefs().GetString(key, "<none>");
}

// Counting the trace entries for a key shows whether a step wrote at all, which comparing the
// stored text cannot: writing the same record again would leave that text unchanged.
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

// This is a reference to the live record in the model, so a test that calls it after an event sees
// the new values. It is valid only as long as the fixture.
SaveModel::SaveObject& Record(GameFixture& fx) {
  return fx.model().saveModel->saveObject;
}

}  // namespace

// Nothing is stored beforehand, so the start has to create the record. Both the first preference
// entry and the first entry of the entire trace are checked, which ties the write to the very
// beginning of the start.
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

// The mark is taken after the text is stored and before Start, so the test's own write is not
// counted but any write made while starting would be.
TEST(SaveRecord, AStoredRecordIsReadBackAndNotRewritten) {
  GameFixture fx;
  fx.engine().prefs().SetString("Save", R"({"level":7,"bestScore":42})");
  const std::size_t mark = fx.TraceMark();
  ASSERT_TRUE(fx.Start());
  EXPECT_EQ(Record(fx).level, 7);
  EXPECT_EQ(Record(fx).bestScore, 42);
  // The level must also reach the converter, which holds its own copy of the number.
  EXPECT_EQ(fx.controller().levelConverter->levelNumber, 7);
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  42");
}

// The first game raises level 3 to 4 and, because 15 beats 9, the best score to 15. Its final text
// is then given to a second game, which must accept what the first one wrote.
TEST(SaveRecord, ASecondLaunchReadsBackTheLastWrite) {
  std::string saved;
  {
    GameFixture first;
    first.engine().prefs().SetString("Save", R"({"level":3,"bestScore":9})");
    ASSERT_TRUE(first.Start());
    Deliver(nullptr, first.controller().saveController, 2, EventName::LevelComplete);
    first.model().score = 15;
    Deliver(nullptr, first.controller().saveController, 2, EventName::EndGame);
    // The text is copied out here because the first fixture, and its preferences with it, ends
    // with this block.
    saved = Stored(first);
  }
  EXPECT_EQ(saved, R"({"level":4,"bestScore":15})");
  GameFixture second;
  second.engine().prefs().SetString("Save", saved);
  ASSERT_TRUE(second.Start());
  EXPECT_EQ(Record(second).level, 4);
  EXPECT_EQ(Record(second).bestScore, 15);
}

// A rejected text must not be lost: it is moved unchanged to the corrupt key before the first-run
// record takes its place. The rejection is complete, so a usable field next to a bad one, such as
// the level 4 without a best score, is not carried over.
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
      R"({"level":1000000001,"bestScore":0})",   // past the record's limit
      R"({"level":2147483647,"bestScore":0})",   // the next level would overflow
      R"({"level":2,"bestScore":1000000001})",   // past the record's limit
      R"({"level":2,"bestScore":2147483647})",   // the marker above it would overflow
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    GameFixtureOptions options;
    // The start is expected to log an error here, so the fixture must not demand a clean one.
    options.expectCleanStart = false;
    GameFixture fx(options);
    fx.engine().prefs().SetString("Save", text);
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(Stored(fx, SaveController::kCorruptKey), text);
    EXPECT_EQ(Stored(fx), kFirstRun);
    EXPECT_EQ(Record(fx).level, 1);
    EXPECT_EQ(Record(fx).bestScore, 0);
    EXPECT_EQ(fx.controller().levelConverter->levelNumber, 1);
    // Exactly one error is allowed, and it must name the key under which the text was kept, so
    // that it can be found again.
    const auto errors = fx.Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Save.corrupt"), std::string::npos) << errors[0];
  }
}

// A second invalid record used to overwrite the first one kept aside: each
// gets a name of its own.
TEST(SaveRecord, EveryInvalidRecordIsKeptUnderANameOfItsOwn) {
  // The first free name is used: the plain key, then the suffix .2, then .3. Each row fills the
  // names before the expected one.
  struct Case {
    std::map<std::string, std::string> before;  // what is kept aside already
    const char* keptAs;
  } cases[] = {
      {{}, "Save.corrupt"},
      {{{"Save.corrupt", "first"}}, "Save.corrupt.2"},
      {{{"Save.corrupt", "first"}, {"Save.corrupt.2", "second"}}, "Save.corrupt.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keptAs);
    GameFixtureOptions options;
    options.expectCleanStart = false;
    GameFixture fx(options);
    for (const auto& [key, value] : c.before) fx.engine().prefs().SetString(key, value);
    fx.engine().prefs().SetString("Save", "the newest bad record");
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(Stored(fx, c.keptAs), "the newest bad record");
    // The records put aside earlier must still hold their own text, which shows that the new one
    // took a free name and replaced nothing.
    for (const auto& [key, value] : c.before) EXPECT_EQ(Stored(fx, key.c_str()), value);
    EXPECT_EQ(Stored(fx), kFirstRun);
    const auto errors = fx.Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    // The name is searched for with its quotes, because Save.corrupt is also the beginning of
    // Save.corrupt.2 and a bare search would accept the wrong key.
    EXPECT_NE(errors[0].find(std::string("\"") + c.keptAs + "\""), std::string::npos) << errors[0];
  }
}

// The record's numbers stop at a billion (far beyond any real play): reading
// takes up to that, and the level and the best score stop there instead of
// overflowing (a level of 2,147,483,647 completed saved -2,147,483,648, and the
// next start threw the record away).
TEST(SaveRecord, TheLevelAndTheBestScoreStopAtTheRecordsLimit) {
  constexpr int kMax = 1000000000;
  // A score of 0 selects the path of a completed level, any other value that of game over. A level
  // of 999999999 still rises to the limit, and one at the limit stays there. The score of
  // 2000000000 fits an int but not the record, so it is cut to 1000000000.
  struct Case {
    const char* name;
    int level, best;  // stored
    int score;        // at game over; 0: a level is completed instead
    int level2, best2;
  } cases[] = {
      {"a level below the limit", kMax - 1, 0, 0, kMax, 0},
      {"the last level", kMax, 0, 0, kMax, 0},
      {"a best score past the limit", 3, 10, 2000000000, 3, kMax},
      {"a best score at the limit", 3, kMax, 2000000000, 3, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture fx;
    fx.engine().prefs().SetString("Save", "{\"level\":" + std::to_string(c.level) +
                                              ",\"bestScore\":" + std::to_string(c.best) + "}");
    ASSERT_TRUE(fx.Start());
    if (c.score == 0) {
      Deliver(nullptr, fx.controller().saveController, 2, EventName::LevelComplete);
    } else {
      fx.model().score = c.score;
      Deliver(nullptr, fx.controller().saveController, 2, EventName::EndGame);
    }
    EXPECT_EQ(Record(fx).level, c.level2);
    EXPECT_EQ(Record(fx).bestScore, c.best2);
    // Reading the stored text back with the game's own parser shows that the next start would
    // accept it. Writer and parser must therefore agree on the limit: a higher one in the writer
    // would produce records that the parser rejects.
    SaveModel::SaveObject again;
    std::string error;
    EXPECT_TRUE(SaveController::ParseRecord(Stored(fx), again, error))
        << "the stored record reads back: " << error;
    EXPECT_TRUE(fx.Errors().empty()) << testing::PrintToString(fx.Errors());
  }
}

// The error has to name the field at fault, and for a value above the limit also the value and the
// limit. The limit itself is still accepted for both fields.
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

  // Up to the record's limit of a billion, and no further.
  EXPECT_TRUE(
      SaveController::ParseRecord(R"({"level":1000000000,"bestScore":1000000000})", record, error))
      << error;
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":1000000001,"bestScore":3})", record, error));
  EXPECT_NE(error.find("level is 1000000001, expected at most 1000000000"), std::string::npos)
      << error;
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":1,"bestScore":2147483647})", record, error));
  EXPECT_NE(error.find("bestScore is 2147483647, expected at most 1000000000"), std::string::npos)
      << error;

  // The record goes back to its defaults, with level 1, before a text with level 0 is tried. If
  // the parser filled in fields before checking them, the 0 would show up in the record.
  record = {};
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":0,"bestScore":3})", record, error));
  EXPECT_NE(error.find("level"), std::string::npos) << error;
  EXPECT_EQ(record.level, 1) << "a rejected text leaves the record alone";
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":1,"bestScore":-2})", record, error));
  EXPECT_NE(error.find("bestScore"), std::string::npos) << error;
  EXPECT_FALSE(SaveController::ParseRecord(R"({"level":1})", record, error));
  EXPECT_NE(error.find("bestScore"), std::string::npos) << error;
}

// The field order and the compact form matter beyond this test, because the other tests compare
// the stored record with literal strings.
TEST(SaveRecord, StoredTextIsCompactInFieldOrder) {
  SaveModel::SaveObject record;
  record.level = 12;
  record.bestScore = 345;
  EXPECT_EQ(engine::ToJsonText(record), R"({"level":12,"bestScore":345})");
}

// A new best must be strictly higher: against a stored 5, neither 5 nor 3 nor 0 counts. The score
// is still set back to 0 in each case, so clearing it does not depend on whether anything was
// saved.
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
    // Analytics must be ready first. Otherwise an empty list of events could simply mean that
    // logging had not started yet.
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

// One point above the stored 5 is enough. A single game over has to update the model, the stored
// text, the HUD and the analytics, with exactly one write and one event, and then clear the score
// for the next run.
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
  // The points are logged as text and not as a number, so the comparison is with the string "6".
  EXPECT_EQ(events[0]["params"], nlohmann::json({{"points", "6"}}));
  EXPECT_EQ(Record(fx).bestScore, 6);
  EXPECT_EQ(Stored(fx), R"({"level":2,"bestScore":6})");
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 1);
  EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  6");
  EXPECT_EQ(fx.model().score, 0);
}

// The saved level is a plain count: 20 becomes 21 and does not wrap or stop there. The converter
// receives the same number, and the whole step takes a single write.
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

// The score of 50 is above the stored best of 0, so if one of these events were handled like game
// over, it would cause a write and clear the score.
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

// A quit in the middle of an Infinity run whose score beat the stored best
// stores it and logs best_score, as game over would, on the engine's quit path
// (a closed window and a confirmed Escape quit the engine; so does an Escape in
// an input script). Nothing else changes the best: a paused game, frames that
// run on, a score that does not beat it.
TEST(SaveRecord, QuittingMidRunStoresTheBeatenBestScore) {
  // Each row carries its own way of ending or continuing the run, and the flag says whether the
  // best score must have been stored afterwards.
  struct Case {
    const char* name;
    int score;
    std::function<void(GameFixture&)> then;
    bool stored;
  } cases[] = {
      {"the engine quits", 30, [](GameFixture& fx) { fx.engine().Quit(0); }, true},
      {"an Escape in the input script", 30,
       [](GameFixture& fx) {
         engine::InputEvent escape;
         escape.kind = engine::InputEvent::Kind::Key;
         escape.key = engine::Key::Escape;
         fx.engine().QueueInputEvent(escape);
         // A queued event is handled only when a frame runs, so the Escape has no effect until
         // then.
         fx.Frames(1);
       },
       true},
      {"paused, frames run on", 30,
       [](GameFixture& fx) {
         // The score of 30 would beat the stored best here, so this row shows that neither a pause
         // nor the passing of frames is enough to store it.
         fx.engine().SetPaused(true);
         fx.Frames(5);
       },
       false},
      {"a score equal to the best", 5, [](GameFixture& fx) { fx.engine().Quit(0); }, false},
      {"Level mode (no score)", 0, [](GameFixture& fx) { fx.engine().Quit(0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture fx;
    // This comes before the quit, so that the engine already knows to keep the progress when one
    // of the rows ends the run.
    KeepProgressOnQuit(fx.engine());
    fx.engine().prefs().SetString("Save", R"({"level":2,"bestScore":5})");
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(fx.RunUntilAnalyticsReady());
    fx.model().score = c.score;
    const std::size_t mark = fx.TraceMark();
    c.then(fx);
    EXPECT_EQ(Record(fx).bestScore, c.stored ? c.score : 5);
    // The expected texts contain the literal 30, as does the event below, because both rows that
    // store something use that score. A row with another score would need its own text.
    EXPECT_EQ(Stored(fx),
              c.stored ? R"({"level":2,"bestScore":30})" : R"({"level":2,"bestScore":5})");
    const auto logged = AnalyticsNamed(fx, mark, "best_score");
    ASSERT_EQ(logged.size(), c.stored ? 1u : 0u);
    if (c.stored) {
      EXPECT_EQ(logged[0]["params"], nlohmann::json({{"points", "30"}}));
    }
  }
}

// SIGTERM (the session ending) takes the same quit path; in a child process,
// since the request stays for the rest of the process.
TEST(SaveRecord, SigtermMidRunStoresTheBeatenBestScore) {
  // Each step returns its own exit code from 10 to 14, so the parent's single check on the code
  // also tells which step failed. Zero means that all of them passed.
  const auto r = testing_support::RunInChild([] {
    GameFixture fx;
    KeepProgressOnQuit(fx.engine());
    // The signal has to be caught before it is raised, because the default action of SIGTERM would
    // end the process at once, with nothing stored.
    engine::CatchTerminationSignal();
    fx.engine().prefs().SetString("Save", R"({"level":2,"bestScore":5})");
    if (!fx.Start() || !fx.RunUntilAnalyticsReady()) return 10;
    fx.model().score = 30;
    std::raise(SIGTERM);
    if (fx.engine().RunFrame()) return 11;  // the frame quits instead
    // The code follows the shell convention of 128 plus the signal number, which is 143 for
    // SIGTERM with its usual value of 15.
    if (fx.engine().exitCode() != 128 + SIGTERM) return 12;
    if (Stored(fx) != R"({"level":2,"bestScore":30})") return 13;
    return AnalyticsNamed(fx, 0, "best_score").size() == 1 ? 0 : 14;
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// After a death, the save controller gets its game over only when the destroy sequence ends. A
// quit in between must store the score itself, and a game over that still arrives later must not
// store or log it again.
TEST(SaveRecord, QuittingDuringADeathStoresTheBeatenBestScore) {
  GameFixture fx;
  fx.engine().prefs().SetString("Save", R"({"level":2,"bestScore":5})");
  ASSERT_TRUE(fx.Start());
  ASSERT_TRUE(fx.RunUntilAnalyticsReady());
  SaveController* save = fx.controller().saveController;
  // A score that does not beat the best: quitting stores nothing.
  fx.model().score = 5;
  std::size_t mark = fx.TraceMark();
  save->SaveBeforeQuit();
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_EQ(Record(fx).bestScore, 5);
  // From here on the score beats the stored 5, so the next request to save has something to write.
  fx.model().score = 30;

  // The death starts the sequence that game over would end seconds later.
  Deliver(nullptr, fx.controller().ballDestroyController, 1, EventName::EndGame);
  // The sequence must still be running, or the save below would not be tested in the gap between
  // the death and game over.
  ASSERT_TRUE(fx.controller().ballDestroyController->pending());
  mark = fx.TraceMark();
  save->SaveBeforeQuit();
  EXPECT_EQ(Stored(fx), R"({"level":2,"bestScore":30})");
  EXPECT_EQ(AnalyticsNamed(fx, mark, "best_score").size(), 1u);
  EXPECT_EQ(fx.view().canvasView->gameUIView->bestScore->text, "BEST  30");

  // Asked twice (or game over after all): nothing more is written or logged.
  mark = fx.TraceMark();
  // The first save raised the best to 30, so the score of 30 no longer beats it. The same strict
  // comparison that ignores equal scores is what makes repeated requests harmless.
  save->SaveBeforeQuit();
  Deliver(nullptr, save, 2, EventName::EndGame);
  EXPECT_EQ(PrefsWrites(fx, mark, "Save"), 0);
  EXPECT_TRUE(AnalyticsNamed(fx, mark, "best_score").empty());
  // The late game over still clears the score, although it had nothing left to save.
  EXPECT_EQ(fx.model().score, 0);
}
