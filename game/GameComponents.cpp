/*
 * Makes the game's own component types known to a component registry, the one an object tree
 * builder is given to turn scene and template documents into objects. It keeps no state and only
 * adds to the registry it is passed. It has to run before the first document that names a game
 * component is built; the fuzz support, for one, calls it right after constructing the engine.
 */
#include "game/GameComponents.h"

#include "game/ads/AdsDummy.h"
#include "game/ads/AdsPlugin.h"
#include "game/analytics/Analytics.h"
#include "game/audio/Audio.h"
#include "game/ball/BallController.h"
#include "game/ball/BallModel.h"
#include "game/ball/BallView.h"
#include "game/ball/Blick.h"
#include "game/ball/Camera.h"
#include "game/ball/CustomStandaloneInputModule.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/LevelModel.h"
#include "game/levels/Movement.h"
#include "game/levels/Pool.h"
#include "game/persistence/Save.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"
#include "game/screens/GameUI.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/Menu.h"
#include "game/screens/Start.h"

// A new component type needs a line here before a scene file can name it. The content check finds
// components by the text of their type name, so renaming a class also means changing the rule
// tables in GameContentCheck.cpp.
void RegisterGameComponents(engine::ComponentRegistry& r) {
  // core
  r.Register<App>();
  r.Register<ApplicationModel>();
  r.Register<ApplicationView>();
  r.Register<ApplicationController>();
  // ball, camera, glint
  r.Register<BallModel>();
  r.Register<BallView>();
  r.Register<BallController>();
  r.Register<CameraModel>();
  r.Register<CameraView>();
  r.Register<CameraController>();
  r.Register<BlickModel>();
  r.Register<BlickView>();
  r.Register<BlickController>();
  r.Register<CustomStandaloneInputModule>();
  // levels
  r.Register<LevelModel>();
  // The content check casts whatever it finds under this type name straight to LevelConverter, and
  // does the same for MenuView and MenuModel, so name and class must stay paired.
  r.Register<LevelConverter>();
  r.Register<LevelController>();
  r.Register<LevelView>();
  r.Register<PoolModel>();
  r.Register<PoolView>();
  r.Register<PoolController>();
  r.Register<Movement>();
  r.Register<CheckPointModel>();
  r.Register<CheckPointView>();
  r.Register<CheckPointController>();
  // screens
  r.Register<BallDestroyModel>();
  r.Register<BallDestroyView>();
  r.Register<BallDestroyController>();
  r.Register<GameUIModel>();
  r.Register<GameUIView>();
  r.Register<GameUIController>();
  // The content check requires an animation event that calls TimerContinue.StartOver on an object
  // that offers it.
  r.Register<TimerContinue>();
  r.Register<MenuModel>();
  r.Register<MenuView>();
  r.Register<MenuController>();
  r.Register<StartGame>();
  r.Register<LevelCompleteModel>();
  r.Register<LevelCompleteView>();
  r.Register<LevelCompleteController>();
  r.Register<SkipModel>();
  r.Register<SkipView>();
  r.Register<SkipController>();
  r.Register<CanvasModel>();
  r.Register<CanvasView>();
  r.Register<CanvasController>();
  r.Register<GoToMainScene>();
  r.Register<StartDummy>();
  // persistence, audio
  r.Register<SaveModel>();
  r.Register<SaveController>();
  r.Register<AudioModel>();
  r.Register<AudioView>();
  r.Register<AudioController>();
  // ads, analytics
  r.Register<AdsPlugin::AdsPlugin>();
  r.Register<AdsPlugin::AdsDummy>();
  r.Register<AnalyticsController>();
  r.Register<FirebaseController>();
}
