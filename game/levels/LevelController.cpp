/*
 * Streams obstacles through the play field. On each update the oldest spawned static obstacle is
 * checked for removal, then the first pending static record and the first pending moving record
 * are tried for spawning. Both pending lists live in LevelModel and are filled by LevelConverter;
 * since just the front record is examined, they have to stay sorted from lowest to highest. Mode
 * changes and the start or end of a game empty the field, and all but the end of a game can then
 * ask the converter for new records. Initialize must run first, because it fetches the model and
 * the screen size used here.
 */
#include "game/levels/LevelController.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"
#include "game/ball/BallView.h"
#include "game/ball/Camera.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/LevelModel.h"
#include "game/levels/Movement.h"
#include "game/persistence/Save.h"

void LevelController::Initialize() {
  ::App* app = App();
  // Returning here leaves model null, and the null checks in OnUpdate and OnNotification then keep
  // both from doing anything but log.
  if (!app || !app->appModel || !app->appView) {
    engine::Log::Error("LevelController: no root with composites; streaming is off");
    return;
  }
  model = app->appModel->levelModel;
  screen = app->screen;
  if (CameraView* cam = app->appView->cameraView)
    cameraTransform = cam->transform().position();
  else
    engine::Log::Error("LevelController: no CameraView in the view composite");
}

void LevelController::OnUpdate() {
  ::App* app = App();
  if (!app || !app->appModel || !app->appView || !app->appController || !model) {
    report_.Error(
        "LevelController: the root, its composites or the level model are missing; streaming is "
        "off");
    return;
  }
  LevelConverter* converter = app->appController->levelConverter;
  // While showLevel is set, removal and spawning both pause, so the field stays as it is.
  if (converter && converter->showLevel) return;
  CameraView* cam = app->appView->cameraView;
  if (!cam) {
    report_.Error("LevelController: no CameraView in the view composite; streaming is off");
    return;
  }
  cameraTransform = cam->transform().position();
  // Removal and spawning use the same margin of 3 beyond screen.y. With the camera at 20 and
  // screen.y 5, an obstacle goes at 12 or lower and a record spawns at 28 or lower.
  const float camY = cameraTransform.y;

  // Recycling: only the oldest spawned obstacle is looked at, one per frame.
  if (!model->lets.empty()) {
    engine::GameObject* first = model->lets.front().get();
    if (!first) {
      model->lets.erase(model->lets.begin());  // destroyed by someone else
    } else if (first->transform().position().y <= camY - screen.y - 3) {
      engine::Engine::Get().world().Destroy(first);
      model->lets.erase(model->lets.begin());
    }
  }
  SpawnStatic(camY);
  SpawnMoving();
}

// Uses the root and its controller composite unchecked, so it may run only after the checks in
// OnUpdate, as both spawn methods do.
const engine::Template* LevelController::PreparedTemplate(std::int32_t levelNumber) {
  ::App* app = App();
  const LevelConverter* converter = app->appController->levelConverter;
  return converter ? converter->PreparedTemplate(levelNumber) : nullptr;
}

void LevelController::SpawnStatic(float camY) {
  if (model->levelLetsData.empty()) return;
  // Taken by value, because the record is erased from the list below while its position is still
  // needed.
  const LetData r = model->levelLetsData.front();
  // The list is sorted by height, so when the front record is out of reach, the later ones are
  // too.
  if (!(r.pos.y <= camY + screen.y + 3)) return;
  ::App* app = App();
  LevelView* levelView = app->appView->levelView;
  // Returns before the erase, so the record stays pending and is tried again on the next update.
  if (!levelView) {
    report_.Error("LevelController: no LevelView in the view composite; nothing is spawned");
    return;
  }
  std::string error;
  engine::GameObject* copy = levels_detail::InstantiateLevelChild(
      r.levelNum, r.index, levelView->gameObject(), error, PreparedTemplate(r.levelNum));
  // A record that can never be placed is dropped, or it would block every later one.
  model->levelLetsData.erase(model->levelLetsData.begin());
  if (!copy) {
    engine::Log::Error("LevelController: obstacle dropped: " + error);
    return;
  }
  engine::Transform& t = copy->transform();
  t.SetPosition(r.pos);
  if (SaveModel* save = app->appModel->saveModel) {
    // Keeps an obstacle from sitting exactly on the best-score line.
    if (t.position().y == static_cast<float>(save->saveObject.bestScore))
      t.SetPosition(t.position() + engine::Vec3{1, 1, 1});
  }
  // Side spikes keep just the height of their record; x snaps to the screen edge on their side.
  // With screen.x 3, a spike at x 1.2 is turned by 180 degrees and put at 3, while one at -1.2 or
  // exactly 0 goes to -3 unturned.
  if (copy->CompareTag("SideSpike")) {
    float side = -1;
    if (t.position().x > 0) {
      t.RotateZ(180);
      side = 1;
    }
    t.SetPosition({side * screen.x, t.position().y, 0});
  }
  Recolour(copy);
  model->lets.emplace_back(copy);
}

void LevelController::SpawnMoving() {
  if (model->movementLets.empty()) return;
  // A reference into the list: it is valid only until the front record is erased, so nothing below
  // that may use it.
  DataMovement& m = model->movementLets.front();
  ::App* app = App();
  BallView* ball = app->appView->ballView;
  if (!ball) {
    report_.Error("LevelController: no BallView in the view composite; moving obstacles wait");
    return;
  }
  // Measured from the ball, not the camera, so a mover appears just ahead of the player: with the
  // ball at 10, a record at 13 spawns and one at 14 waits.
  if (!(m.pos.y <= ball->transform().position().y + 3) || m.spawn) return;
  LevelView* levelView = app->appView->levelView;
  if (!levelView) {
    report_.Error("LevelController: no LevelView in the view composite; nothing is spawned");
    return;
  }
  std::string error;
  engine::GameObject* copy = levels_detail::InstantiateLevelChild(
      m.levelNum, m.index, levelView->gameObject(), error, PreparedTemplate(m.levelNum));
  if (!copy) {
    model->movementLets.erase(model->movementLets.begin());
    engine::Log::Error("LevelController: moving obstacle dropped: " + error);
    return;
  }
  Recolour(copy);
  copy->transform().SetPosition({m.pos.x, m.pos.y, 0});
  // The copy starts (and relaunches) where the record puts it, stacking offset included.
  if (Movement* mv = copy->GetComponent<Movement>()) mv->dataMovement.pos = m.pos;
  m.spawn = true;
  model->movementLets.erase(model->movementLets.begin());
  // Handles of movers that are already gone are dropped here, so the list doesn't grow for the
  // whole run. Movers still alive stay listed until DestroySpawned, as the recycling in OnUpdate
  // covers static obstacles alone.
  std::erase_if(spawnedMoving_, [](const engine::Handle<engine::GameObject>& h) { return !h; });
  spawnedMoving_.emplace_back(copy);
}

void LevelController::Recolour(engine::GameObject* copy) {
  ApplicationModel* appModel = App()->appModel;
  // Recolouring happens in Infinity mode alone, and while the score is a multiple of 5, zero
  // included; otherwise obstacles keep the template's colours.
  if (appModel->LevelMode || appModel->score % 5 != 0) return;
  if (model->colors.empty()) {
    if (!warnedNoColours_) {
      warnedNoColours_ = true;
      engine::Log::Error(
          "LevelController: LevelModel.colors is empty; obstacles keep their own colours");
    }
    return;
  }
  // The index moves on before it is read, so successive obstacles get successive colours. With 3
  // colours, index 2 becomes 3 and wraps to 0. The range check also catches an index left over
  // from a longer list.
  ++model->index;
  if (model->index < 0 || model->index >= static_cast<std::int32_t>(model->colors.size()))
    model->index = 0;
  const engine::Color c = model->colors[static_cast<std::size_t>(model->index)];
  for (engine::GameObject* child : copy->children())
    if (auto* sr = child->GetComponent<engine::SpriteRenderer>()) sr->SetColor(c);
}

// Leaves model->lets holding its handles; the caller clears that list straight afterwards.
void LevelController::DestroySpawned() {
  auto& world = engine::Engine::Get().world();
  for (auto& h : model->lets) world.Destroy(h.get());
  for (auto& h : spawnedMoving_) world.Destroy(h.get());
  spawnedMoving_.clear();
}

void LevelController::OnNotification(Enums::EventName eventName, engine::Object*,
                                     const NotificationParams&) {
  using E = Enums::EventName;
  if (eventName != E::StartGame && eventName != E::EndGame && eventName != E::SetLevelMode &&
      eventName != E::SetInfinityMode)
    return;
  ::App* app = App();
  if (!app || !app->appModel || !app->appController || !model) {
    engine::Log::Error("LevelController: cannot reset the play field for " +
                       Enums::Name(eventName) +
                       ": the root, its composites or the level model are missing");
    return;
  }
  LevelConverter* converter = app->appController->levelConverter;
  // In Level mode the records were loaded before the start, so clearing here would begin the game
  // with an empty field.
  if (eventName == E::StartGame && app->appModel->LevelMode) return;
  DestroySpawned();
  model->lets.clear();
  model->movementLets.clear();
  // LoadInfinityLevel appends to this list, so old records must go first. LoadLevel replaces the
  // list as a whole and needs no clearing.
  if (eventName == E::StartGame || eventName == E::SetInfinityMode) model->levelLetsData.clear();
  if (eventName == E::EndGame) return;
  if (!converter) {
    engine::Log::Error(
        "LevelController: no LevelConverter in the controller composite; no level is loaded");
    return;
  }
  if (eventName == E::SetLevelMode)
    converter->LoadLevel();
  else
    converter->LoadInfinityLevel();
}

bool LevelController::SetLetComponents(engine::GameObject* obj, const LetData& data,
                                       std::string* error) {
  ::App* app = App();
  LevelView* levelView = app && app->appView ? app->appView->levelView : nullptr;
  std::string err = "LevelController.SetLetComponents: no LevelView in the view composite";
  if (levelView && levels_detail::ApplyLetData(obj, data, levelView->gameObject(),
                                               "LevelController.SetLetComponents", err))
    return true;
  engine::Log::Error(err);
  if (error) *error = err;
  return false;
}
