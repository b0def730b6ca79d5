#include "game/ball/Blick.h"

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "game/ball/BallView.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"

void BlickView::Initialize() {
  for (engine::GameObject* child : gameObject()->children()) blick.emplace_back(child);
  gameObject()->SetActive(false);
}

void BlickController::Initialize() {
  ::App* app = App();
  view = app && app->appView ? app->appView->blickView : nullptr;
  model = app && app->appModel ? app->appModel->blickModel : nullptr;
  if (!view || !model)
    report_.Error("BlickController: no glint view or glint model in the composites");
}

void BlickController::OnNotification(Enums::EventName eventName, engine::Object*,
                                     const NotificationParams&) {
  ::App* app = App();
  if (!app || !app->appModel || app->appModel->LevelMode) return;
  if (!view || !model) return;
  switch (eventName) {
    case Enums::EventName::TapLeft:
    case Enums::EventName::TapRight: {
      if (view->blick.empty()) {
        report_.Error("BlickController: the glint list is empty; no glint is shown");
        return;
      }
      if (model->index < 0 || model->index >= static_cast<std::int32_t>(view->blick.size()))
        model->index = 0;
      engine::GameObject* glint = view->blick[static_cast<std::size_t>(model->index)].get();
      engine::Camera* cam = engine::Camera::Main();
      BallView* ballView = app->appView->ballView;
      if (!glint || !cam || !ballView) {
        report_.Error(
            "BlickController: a glint object, the main camera or the ball is missing; no glint is "
            "shown");
        return;
      }
      const engine::Vec2 pointer = engine::Engine::Get().input().pointerPosition();
      const engine::Vec3 p = cam->ScreenToWorld({pointer.x, pointer.y, 0});
      const engine::Vec3 b = ballView->transform().position();
      BlickSet(glint, {p.x, p.y}, {b.x, b.y});
      break;
    }
    case Enums::EventName::StartGame:
      view->gameObject()->SetActive(true);
      break;
    default:
      break;
  }
}

void BlickController::BlickSet(engine::GameObject* blick, engine::Vec2 posCircle,
                               engine::Vec2 posBlick) {
  if (!blick || !view || !model) return;
  // Switching it off and on restarts its animation, also when it is still playing.
  blick->SetActive(false);
  blick->SetActive(true);
  if (auto* anim = blick->GetComponent<engine::Animator>())
    anim->SetBool("Tap", true);
  else
    report_.Error("BlickController: glint \"" + blick->name() + "\" has no animator");
  blick->transform().SetPosition({posBlick.x, posBlick.y, 0});
  // Turned before the circle is placed: turning afterwards would swing the circle
  // about the glint, away from the pressed point, at each glint's first use.
  blick->transform().SetRotation(Turn(engine::Engine::Get().random().Value()));
  if (engine::GameObject* circle = blick->FindChild("Circle"))
    circle->transform().SetPosition({posCircle.x, posCircle.y, 0});
  else
    report_.Error("BlickController: glint \"" + blick->name() + "\" has no child \"Circle\"");
  model->index += 1;
  if (model->index > static_cast<std::int32_t>(view->blick.size()) - 1) model->index = 0;
}

engine::Quat BlickController::Turn(float r) {
  // (0, 0, r, 0) normalised is the half turn about z for every r > 0; r = 0
  // would be no turn at all, so that draw gets the half turn as well. The caller
  // still draws r, so the random stream stays the same for everything after it.
  return r > 0 ? engine::Quat{0, 0, r, 0}.Normalized() : engine::Quat{0, 0, 1, 0};
}
