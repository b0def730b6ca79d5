#pragma once

#include "engine/assets/AssetRef.h"
#include "engine/render/Shape.h"
#include "game/core/Element.h"

namespace engine {
class Animator;
}

// The main menu: start, mode switch, sound switch, rating page, and the swing.
class MenuModel : public Model {
  ENGINE_COMPONENT(MenuModel)
 public:
  float angle = 0;
  std::int32_t coef = 1;
  engine::AssetRef<engine::SpriteAsset> volumeOn;
  engine::AssetRef<engine::SpriteAsset> volumeOff;

  void Initialize() override {
    angle = 0;
    coef = 1;
  }
  void VisitFields(engine::FieldVisitor& v) override {
    ENGINE_FIELD(v, volumeOn);
    ENGINE_FIELD(v, volumeOff);
  }
};

class MenuView : public View {
  ENGINE_COMPONENT(MenuView)
 public:
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::GameObject> circleRight;
  engine::Handle<engine::GameObject> volumeBut;
  engine::Handle<engine::GameObject> changeMode;
  engine::AssetRef<engine::SpriteAsset> level;
  engine::AssetRef<engine::SpriteAsset> infinity;
  // The words under the mode button (its child "Caption", where the scene has
  // one) beside the image offering Level or Infinity mode.
  std::string levelCaption;
  std::string infinityCaption;

  void Initialize() override;
  void VisitFields(engine::FieldVisitor& v) override {
    ENGINE_FIELD(v, circleRight);
    ENGINE_FIELD(v, changeMode);
    ENGINE_FIELD(v, level);
    ENGINE_FIELD(v, infinity);
    ENGINE_FIELD(v, levelCaption);
    ENGINE_FIELD(v, infinityCaption);
  }
};

class MenuController : public Controller {
  ENGINE_COMPONENT(MenuController)
 public:
  MenuModel* model = nullptr;
  MenuView* view = nullptr;
  engine::Handle<engine::GameObject> ball;
  // The rating address: a build setting that the application passes on as the
  // engine setting "rate-url"; empty (the control does nothing) without one.
  std::string rateUrl;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION

  void StartGame();
  void ChangeMode();
  void Change();
  void VolumeTrigger();
  void RateApp();
  void ListOperations(engine::OperationList& ops) override;
  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, rateUrl); }

 protected:
  void OnUpdate() override;

 private:
  void SwitchMode(bool toLevel);
  void ClearTrail();
};

// The start-game object's animation completes a mode switch through it.
class StartGame : public Model {
  ENGINE_COMPONENT(StartGame)
 public:
  void Initialize() override {}
  void Change();
  void ListOperations(engine::OperationList& ops) override {
    ops.Add("Change", [this] { Change(); });
  }
};
