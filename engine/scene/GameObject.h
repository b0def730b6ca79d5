#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

// A named, tagged node of the scene tree with a transform and components.
class GameObject final : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_ && IsAlive(); }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Scene* scene() const { return scene_; }
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t i) const { return children_[i]; }
  // Direct child by name, inactive children included.
  GameObject* FindChild(std::string_view name) const;
  // Child path "a/b/c" below this object, inactive children included.
  GameObject* FindPath(std::string_view path) const;
  // Path from the root of the tree, for messages and scene references.
  std::string Path() const;
  // Re-parents; keepWorld keeps the world placement, otherwise the local one.
  void SetParent(GameObject* parent, bool keepWorld = true);
  bool IsDescendantOf(const GameObject* ancestor) const;

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
  }
  // This object or, depth first, its descendants; active objects only.
  template <class T>
  T* GetComponentInChildren() const {
    if (!activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
      if (T* t = c->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  // Like GetComponentInChildren but also through inactive objects.
  template <class T>
  T* GetComponentInTree() const {
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
      if (T* t = c->GetComponentInTree<T>()) return t;
    return nullptr;
  }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class World;
  void MarkTreeDestroyed();
  void RefreshActive(bool parentActive);
  void DetachFromParent();

  Scene* scene_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{this};
};

template <class T>
Component* HandleSlot<T>::FindOn(GameObject& obj) const {
  if constexpr (std::is_same_v<T, GameObject>) {
    return nullptr;
  } else {
    return obj.GetComponent<T>();
  }
}

template <class T>
std::string_view HandleSlot<T>::TypeName() const {
  if constexpr (std::is_same_v<T, GameObject>) {
    return "GameObject";
  } else if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return "Component";
  }
}

}  // namespace engine
