#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class World;

// Owns a tree of objects. A live scene belongs to the world and takes part in the
// frame; a template's scene never does.
class Scene {
 public:
  explicit Scene(std::string name, World* world = nullptr)
      : name_(std::move(name)), world_(world) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool isLive() const { return world_ != nullptr; }
  bool isLoaded() const { return world_ != nullptr && !unloading_; }
  World* world() const { return world_; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  const std::vector<GameObject*>& roots() const { return roots_; }
  // All objects in creation order, destroyed ones included until removal.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Root path lookup "Root/Child/..."; inactive objects included.
  GameObject* FindPath(std::string_view path) const;

  // Frees the objects destroyed since the last call.
  void RemoveDestroyed();

 private:
  friend class GameObject;
  friend class World;
  std::string name_;
  World* world_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  bool hasDestroyed_ = false;
  bool unloading_ = false;
};

}  // namespace engine
