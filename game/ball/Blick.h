#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "game/core/Element.h"
#include "game/core/ReportOnce.h"

// The tap glint of Infinity mode: a fixed set of glint objects used in turn.
class BlickModel : public Model {
  ENGINE_COMPONENT(BlickModel)
 public:
  std::int32_t index = 0;
  void Initialize() override { index = 0; }
};

class BlickView : public View {
  ENGINE_COMPONENT(BlickView)
 public:
  std::vector<engine::Handle<engine::GameObject>> blick;
  void Initialize() override;
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, blick); }
};

class BlickController : public Controller {
  ENGINE_COMPONENT(BlickController)
 public:
  BlickView* view = nullptr;
  BlickModel* model = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION
  void BlickSet(engine::GameObject* blick, engine::Vec2 posCircle, engine::Vec2 posBlick);
  // The glint's turn for a draw r from [0, 1]: always the half turn about z.
  static engine::Quat Turn(float r);

 private:
  ReportOnce report_;
};
