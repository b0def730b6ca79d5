/*
 * Makes obstacles in two ways: by copying a child out of a level template, or by applying a
 * level-text record to an object that exists already. Both give the reason for a failure in error,
 * along with null or false, and leave the reporting of it to the caller. A missing animation
 * controller is the exception: it is logged here and the work goes on.
 */
#include "game/levels/LevelSupport.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/render/SpriteRenderer.h"

namespace levels_detail {

std::string LevelTemplatePath(std::int32_t levelNumber) {
  return "Prefabs/Levels/Level" + std::to_string(levelNumber);
}

engine::GameObject* InstantiateLevelChild(std::int32_t levelNum, std::int32_t index,
                                          engine::GameObject* parent, std::string& error,
                                          const engine::Template* prepared) {
  auto& eng = engine::Engine::Get();
  // Holds a share of the template until the copy is made, since prepared is only a raw pointer to
  // it.
  std::shared_ptr<engine::Template> loaded;
  if (!prepared) {
    const std::string path = LevelTemplatePath(levelNum);
    std::string err;
    // A level number below 1 is not looked up; err then stays empty and the message ends after the
    // path.
    loaded = levelNum > 0 ? eng.resources().Load<engine::Template>(path, &err) : nullptr;
    if (!loaded) {
      error = "cannot load level template \"" + path + "\"" +
              (err.empty() ? std::string() : ": " + err);
      return nullptr;
    }
    prepared = loaded.get();
  }
  engine::GameObject* root = prepared->root();
  // With 5 children the valid numbers are 0 to 4; both 5 and -1 end here, before anything is
  // instantiated.
  if (index < 0 || static_cast<std::size_t>(index) >= root->childCount()) {
    error = "level template \"" + LevelTemplatePath(levelNum) + "\" has no child number " +
            std::to_string(index) + " (it has " + std::to_string(root->childCount()) + ")";
    return nullptr;
  }
  engine::GameObject* copy = eng.world().Instantiate(*root->child(static_cast<std::size_t>(index)));
  if (parent) copy->SetParent(parent, true);
  return copy;
}

bool ApplyLetData(engine::GameObject* obj, const LetData& data, engine::GameObject* parent,
                  const char* caller, std::string& error) {
  const std::string who = std::string(caller) + ": ";
  if (!obj) {
    error = who + "no obstacle object";
    return false;
  }
  engine::Transform& t = obj->transform();
  // Placed before the change of parent below, which keeps the world placement reached here.
  t.SetPositionAndRotation(data.pos, data.rot.Normalized());
  t.SetLocalScale(data.scale);
  auto* animator = obj->GetComponent<engine::Animator>();
  if (!animator) {
    error = who + "obstacle \"" + obj->name() + "\" has no Animator";
    return false;
  }
  const std::string controllerPath = "Animation/Let/" + data.animatorController;
  std::string err;
  auto controller =
      engine::Engine::Get().resources().Load<engine::AnimatorController>(controllerPath, &err);
  // A missing controller leaves the animator without one; the obstacle still goes in.
  if (!controller)
    engine::Log::Error(who + "no animation controller \"" + controllerPath + "\": " + err);
  animator->SetController(controller);
  if (parent) obj->SetParent(parent, true);
  // Colours direct children only, not the obstacle object itself or anything deeper. When a part
  // fails, the parts after it keep their old colour.
  for (engine::GameObject* part : obj->children()) {
    auto* sr = part->GetComponent<engine::SpriteRenderer>();
    if (!sr) {
      error = who + "part \"" + part->name() + "\" of obstacle \"" + obj->name() +
              "\" has no SpriteRenderer";
      return false;
    }
    sr->SetColor(data.color);
  }
  return true;
}

}  // namespace levels_detail
