/*
 * Keeps the player's record in memory and in the preference store, where it is JSON text under one
 * key. Initialize reads and checks the text, or falls back to the first-run record. From then on
 * the handlers for game over and level completion change the model and write it back at once. The
 * model pointer comes from Initialize, and the methods that store do nothing while it is null.
 */
#include "game/persistence/Save.h"

#include "engine/scene/JsonFields.h"
#include "engine/ui/UIText.h"
#include "game/analytics/Analytics.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/LevelConverter.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"

// Parses into a local record and copies it to out only after the range checks pass, so a failed
// call leaves out as it was.
bool SaveController::ParseRecord(const std::string& text, SaveModel::SaveObject& out,
                                 std::string& error) {
  SaveModel::SaveObject record;
  if (!engine::FromJsonText(text, record, error)) return false;
  const std::string most = ", expected at most " + std::to_string(SaveModel::kMaxValue);
  // Levels count from 1 and scores from 0, so level 0 is refused here while a best score of 0
  // passes below.
  if (record.level < 1) {
    error = "level is " + std::to_string(record.level) + ", expected 1 or more";
    return false;
  }
  if (record.level > SaveModel::kMaxValue) {
    error = "level is " + std::to_string(record.level) + most;
    return false;
  }
  if (record.bestScore < 0) {
    error = "bestScore is " + std::to_string(record.bestScore) + ", expected 0 or more";
    return false;
  }
  if (record.bestScore > SaveModel::kMaxValue) {
    error = "bestScore is " + std::to_string(record.bestScore) + most;
    return false;
  }
  out = record;
  return true;
}

void SaveController::Initialize() {
  ::App* app = App();
  model = app && app->appModel ? app->appModel->saveModel : nullptr;
  if (!model) {
    engine::Log::Error(
        "SaveController: no SaveModel in the model composite; the record is not loaded");
    return;
  }
  engine::PreferenceStore& prefs = engine::Engine::Get().prefs();
  const std::optional<std::string> text = prefs.GetString(kKey);
  // No text means a first run: level 1 and best score 0 are written at once, so the next start
  // finds a record.
  if (!text) {
    model->saveObject = SaveModel::SaveObject{};
    RewriteSave();
    return;
  }
  SaveModel::SaveObject record;
  std::string error;
  if (!ParseRecord(*text, record, error)) {
    // A broken record would break every later start (level 0 has no template):
    // keep the text for inspection, beside any kept before, and start over
    // from the first-run record.
    std::string keptAs = kCorruptKey;
    // Stops at the first free key. With Save.corrupt and Save.corrupt.2 taken, the text goes to
    // Save.corrupt.3. The copy has to be made before RewriteSave, which overwrites the text under
    // kKey.
    for (int n = 2; prefs.HasKey(keptAs); ++n) keptAs = kCorruptKey + ("." + std::to_string(n));
    prefs.SetString(keptAs, *text);
    engine::Log::Error("SaveController: " + prefs.file().string() +
                       ": the record under preference \"" + kKey + "\" is not valid (" + error +
                       "); kept under \"" + keptAs + "\", starting from level 1 and best score 0");
    model->saveObject = SaveModel::SaveObject{};
    RewriteSave();
    return;
  }
  model->saveObject = record;
}

void SaveController::RewriteSave() {
  if (!model) return;
  engine::Engine::Get().prefs().SetString(kKey, engine::ToJsonText(model->saveObject));
}

void SaveController::StoreBestScore() {
  ::App* app = App();
  if (!model || !app || !app->appModel) return;
  // Capped before it is compared and stored, so a score past the limit is saved as 1000000000,
  // which ParseRecord still accepts at the next start.
  const std::int32_t score = SaveModel::AtMost(app->appModel->score);
  // An equal score is no new best: with a best of 50, a run of 50 stops here and one of 51 is
  // logged, shown and stored.
  if (score <= model->saveObject.bestScore) return;
  if (AnalyticsController::Instance)
    AnalyticsController::Instance->LogEvent("best_score", AnalyticsParams{{"points", score}});
  model->saveObject.bestScore = score;
  GameUIView* hud =
      app->appView && app->appView->canvasView ? app->appView->canvasView->gameUIView : nullptr;
  if (hud && hud->bestScore)
    hud->bestScore->text = "BEST  " + std::to_string(model->saveObject.bestScore);
  RewriteSave();
}

void SaveController::OnNotification(Enums::EventName eventName, engine::Object*,
                                    const NotificationParams&) {
  ::App* app = App();
  if (!model || !app || !app->appModel) return;
  switch (eventName) {
    case Enums::EventName::EndGame:
      StoreBestScore();
      // Zeroed only after StoreBestScore has read it; the other way round the score of the run
      // would be lost.
      app->appModel->score = 0;
      break;
    case Enums::EventName::LevelComplete:
      // Finishing with level 7 in the record stores 8, and the converter gets the same number, so
      // the level played next agrees with the saved one.
      model->saveObject.level = SaveModel::Next(model->saveObject.level);
      if (app->appController && app->appController->levelConverter)
        app->appController->levelConverter->levelNumber = model->saveObject.level;
      RewriteSave();
      break;
    default:
      break;
  }
}

// A second call with the same score stores nothing more, because that score no longer beats the
// best.
void SaveController::SaveBeforeQuit() {
  // Game over would store the score of the run, a few seconds from now or at
  // its end; the game will not get there. The score only grows in Infinity
  // mode, so in Level mode and at the menu this stores nothing.
  StoreBestScore();
}
