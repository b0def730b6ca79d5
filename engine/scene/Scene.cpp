/*
 * Creates, finds and frees the objects of one scene. The scene's list owns them, while the root
 * and child lists hold plain pointers; memory of destroyed objects is released in one sweep, which
 * a flag skips when there is nothing to do.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() {
  // Children before parents is not needed: objects own nothing but components.
  objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* obj = objects_.back().get();
  obj->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(obj);
  obj->activeInHierarchy_ = parent ? parent->activeInHierarchy() : true;
  return obj;
}

GameObject* Scene::FindPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    // Roots may share a name: for "App/Ball", an "App" without a "Ball" does not end the search,
    // and the next "App" is tried.
    if (!r->IsAlive() || r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* found = r->FindPath(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void Scene::RemoveDestroyed() {
  if (!hasDestroyed_) return;
  hasDestroyed_ = false;
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
}

}  // namespace engine
