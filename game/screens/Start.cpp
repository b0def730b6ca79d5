/*
 * Loads the main scene behind the intro and swaps it in when both are ready. LoadScene starts the
 * load with activation held back and sets canShow near its end; the animation's OnShowEnd sets
 * showEnd. OnUpdate waits for both flags before it permits activation, then makes the new scene
 * active and unloads the loading scene.
 */
#include "game/screens/Start.h"

#include "engine/Engine.h"
#include "engine/scene/Operations.h"
#include "engine/text/NumberText.h"

std::string GoToMainScene::FormatProgress(float progress) {
  return engine::ShortestText(progress);
}

void GoToMainScene::OnStart() {
  StartRoutine(LoadScene());
  if (animator)
    animator->Play("Show");
  else
    engine::Log::Error(
        "GoToMainScene: the scene reference animator is not set; the intro "
        "cannot play and the main scene is never shown");
  // LoadScene waits a frame before its first work, so this reset cannot erase a canShow set by it.
  canShow = false;
}

engine::Routine GoToMainScene::LoadScene() {
  co_await engine::NextFrame();
  auto& scenes = engine::Engine::Get().scenes();
  async_ = scenes.LoadSceneAsync(kMainScene);
  async_->allowSceneActivation = false;
  engine::Log::Info("Pro :" + FormatProgress(async_->progress()));
  // The loop runs on past 0.9, because the load cannot finish until OnUpdate permits activation.
  while (!async_->isDone()) {
    if (async_->progress() >= 0.9f && !canShow) canShow = true;
    co_await engine::NextFrame();
  }
}

void GoToMainScene::OnUpdate() {
  if (canShow && showEnd && async_) async_->allowSceneActivation = true;
  auto& scenes = engine::Engine::Get().scenes();
  if (engine::Scene* main = scenes.GetSceneByName(kMainScene)) {
    scenes.SetActiveScene(main);
    scenes.UnloadScene(kLoadingScene);
  }
}

void GoToMainScene::VisitFields(engine::FieldVisitor& v) {
  ENGINE_FIELD(v, animator);
  ENGINE_FIELD(v, showEnd);
  ENGINE_FIELD(v, canShow);
}

void GoToMainScene::ListOperations(engine::OperationList& ops) {
  ops.Add("OnShowEnd", [this] { OnShowEnd(); });
}

void StartDummy::OnHideEnd() {
  engine::Engine::Get().world().Destroy(gameObject());
}

void StartDummy::ListOperations(engine::OperationList& ops) {
  ops.Add("OnHideEnd", [this] { OnHideEnd(); });
}
