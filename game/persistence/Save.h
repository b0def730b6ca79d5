#pragma once

#include "game/core/Element.h"

// The persistent record: the Level-mode level reached and the Infinity best score.
class SaveModel : public Model {
  ENGINE_COMPONENT(SaveModel)
 public:
  // The record's numbers stop here: far beyond any real play, and far enough
  // below the 32-bit limit that nothing made from them (the next level, the
  // best-score marker above the best) can overflow.
  static constexpr std::int32_t kMaxValue = 1'000'000'000;
  // v + 1, or kMaxValue once there.
  static std::int32_t Next(std::int32_t v) { return v >= kMaxValue ? kMaxValue : v + 1; }
  // v, or kMaxValue beyond it.
  static std::int32_t AtMost(std::int64_t v) {
    return v > kMaxValue ? kMaxValue : static_cast<std::int32_t>(v);
  }

  struct SaveObject {
    std::int32_t level = 1;
    std::int32_t bestScore = 0;
    void VisitFields(engine::FieldVisitor& v) {
      ENGINE_FIELD(v, level);
      ENGINE_FIELD(v, bestScore);
    }
  };
  SaveObject saveObject;
  void Initialize() override {}
};

class SaveController : public Controller {
  ENGINE_COMPONENT(SaveController)
 public:
  // The preference key of the record, and where an invalid record is kept
  // (a later one as "Save.corrupt.2", "Save.corrupt.3", ...).
  static constexpr const char* kKey = "Save";
  static constexpr const char* kCorruptKey = "Save.corrupt";

  SaveModel* model = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  void RewriteSave();
  // What game over would store, done at once, because the game is closing: the
  // score of a run (during its death, or in the middle of it) that beat the best.
  void SaveBeforeQuit();

  // Parses a stored record; false with the reason for text that is no valid record.
  static bool ParseRecord(const std::string& text, SaveModel::SaveObject& out, std::string& error);

 private:
  void StoreBestScore();
};
