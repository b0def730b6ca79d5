#pragma once

#include "game/core/Element.h"

// The persistent record: the Level-mode level reached and the Infinity best score.
class SaveModel : public Model {
  ENGINE_COMPONENT(SaveModel)
 public:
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
  // The preference key of the record, and where an invalid record is kept.
  static constexpr const char* kKey = "Save";
  static constexpr const char* kCorruptKey = "Save.corrupt";

  SaveModel* model = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  void RewriteSave();
  // What game over would store, done at once (the game is closing during a death).
  void SaveBeforeQuit();

  // Parses a stored record; false with the reason for text that is no valid record.
  static bool ParseRecord(const std::string& text, SaveModel::SaveObject& out, std::string& error);

 private:
  void StoreBestScore();
};
