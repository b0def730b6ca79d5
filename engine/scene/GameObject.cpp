/*
 * Keeps the scene tree consistent: parent links, child lists, cached active flags and the
 * components on each node. A re-parent detaches the object, appends it to its new list, settles
 * its placement and then recomputes the active flags; SetActive ends in the same recomputation.
 * When the scene has a world, flag changes and added components are reported to it. Destruction
 * here only marks objects and components, and FindChild skips marked children.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->IsAlive() && c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::FindPath(std::string_view path) const {
  const GameObject* cur = this;
  // Empty parts stay on the same object, so "a//b" equals "a/b" and an empty path gives this
  // object; a missing part ends the walk with null.
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    cur = part.empty() ? cur : cur->FindChild(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* p = this; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void GameObject::DetachFromParent() {
  // Afterwards the object is in no list, so the caller must add it to one.
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  parent_ = nullptr;
  transform_.ForgetChainValues();
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
  // Read before detaching, while the old parent chain still determines these values.
  const Vec3 worldPos = transform_.position();
  const Quat worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();
  DetachFromParent();
  // Objects move between scenes only with their parent; keep them in the parent's.
  parent_ = parent;
  (parent ? parent->children_ : scene_->roots_).push_back(this);
  if (World* w = scene_->world()) w->OnParentChanged();
  if (keepWorld) {
    const Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3{1, 1, 1};
    // World scale 6 under a parent of scale 2 gives local scale 3; a zero parent scale keeps the
    // world value instead of dividing by zero.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    transform_.localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                              safeDiv(worldScale.z, ps.z)};
    transform_.MarkDirty();
    transform_.SetRotation(worldRot);
    transform_.SetPosition(worldPos);
  } else {
    transform_.MarkDirty();
  }
  RefreshActive(parent ? parent->activeInHierarchy() : true);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || !IsAlive()) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
  // Update every flag of the subtree first, then tell the components, so hooks
  // see a consistent hierarchy.
  std::vector<GameObject*> changed;
  auto walk = [&](auto& self, GameObject* o, bool pa) -> void {
    const bool now = pa && o->activeSelf_;
    if (now != o->activeInHierarchy_) {
      o->activeInHierarchy_ = now;
      changed.push_back(o);
    }
    for (GameObject* c : o->children_) self(self, c, now);
  };
  walk(walk, this, parentActive);
  // Liveness is checked again for each object, because an earlier hook may have destroyed a later
  // one.
  if (World* w = scene_->world())
    for (GameObject* o : changed)
      if (o->IsAlive()) w->OnObjectActiveChanged(o, o->activeInHierarchy_);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  if (World* w = scene_->world()) {
    // The owner and list entry are already set, so hooks can reach the object; attachment comes
    // before activation.
    w->OnComponentAdded(c);
    c->OnAttached();
    if (activeInHierarchy()) c->OnActivated();
    if (auto* b = c->AsBehaviour()) w->RequestCreate(b);
  }
  return c;
}

void GameObject::MarkTreeDestroyed() {
  for (GameObject* c : children_) c->MarkTreeDestroyed();
  for (auto& c : components_) c->MarkDestroyed();
  MarkDestroyed();
}

}  // namespace engine
