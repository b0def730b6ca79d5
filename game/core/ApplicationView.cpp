/*
 * Looks up what the scene must provide for the view side and gives the electricity sphere its
 * first random position. The steps run in a fixed order, LevelEnd, then the nine child views, then
 * the sphere, and the first failure ends them, so complete() turns true only when all of it is in
 * place.
 */
#include "game/core/ApplicationView.h"

#include "game/audio/Audio.h"
#include "game/ball/BallView.h"
#include "game/ball/Blick.h"
#include "game/ball/Camera.h"
#include "game/core/ApplicationController.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelController.h"
#include "game/levels/Pool.h"
#include "game/screens/BallDestroy.h"
#include "game/screens/Canvas.h"

namespace {
// 0 puts the sphere at x = 4, 1 at x = -4.
float SideX(engine::Random& r) {
  return r.Range(0, 2) == 0 ? 4.0f : -4.0f;
}
}  // namespace

void ApplicationView::Initialize() {
  // Cleared first, so each early return below leaves the composite marked incomplete.
  complete_ = false;
  LevelEnd = gameObject()->FindChild("LevelEnd");
  if (!LevelEnd) {
    engine::Log::Error("ApplicationView: no child \"LevelEnd\" of \"" + gameObject()->name() +
                       "\"");
    return;
  }
  if (!(FindAndInitialize(*this, ballView, "BallView") &&
        FindAndInitialize(*this, ballDestroyView, "BallDestroyView") &&
        FindAndInitialize(*this, canvasView, "CanvasView") &&
        FindAndInitialize(*this, cameraView, "CameraView") &&
        FindAndInitialize(*this, levelView, "LevelView") &&
        FindAndInitialize(*this, poolView, "PoolView") &&
        FindAndInitialize(*this, audioView, "AudioView") &&
        FindAndInitialize(*this, checkPointView, "CheckPointView") &&
        FindAndInitialize(*this, blickView, "BlickView")))
    return;
  electricity = gameObject()->FindChild("ElectricitySphere");
  if (!electricity) {
    engine::Log::Error("ApplicationView: no child \"ElectricitySphere\" of \"" +
                       gameObject()->name() + "\"");
    return;
  }
  engine::Random& r = engine::Engine::Get().random();
  const float x = SideX(r);
  // Whole heights from 5 to 29; the later placement on EndGame draws from the narrower 5 to 19.
  const float y = static_cast<float>(r.Range(5, 30));
  electricity->transform().SetPosition({x, y, 0});
  complete_ = true;
}
