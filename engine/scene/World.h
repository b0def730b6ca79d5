#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

namespace engine {

// The live scenes and everything that acts on their objects between frames:
// creation, first-frame and per-frame steps, routines, queries and destruction.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- scenes ---
  Scene* CreateScene(std::string name);
  // Takes a scene built elsewhere (a loaded scene file) into the world and runs
  // the creation steps of its objects in order.
  Scene* AddScene(std::unique_ptr<Scene> scene);
  void UnloadScene(Scene* scene);
  Scene* FindScene(std::string_view name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* activeScene() const { return active_; }
  void SetActiveScene(Scene* scene) { active_ = scene; }

  // --- objects ---
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Deep copy of source and its subtree (objects and components); references
  // inside the copied tree point into the copy. The copy keeps source's local
  // placement under parent (or at the root of the active scene).
  GameObject* Instantiate(const GameObject& source, GameObject* parent = nullptr);
  // The copy itself, into any scene (live or not), without lifecycle hooks.
  static GameObject* CloneTree(const GameObject& source, Scene& scene, GameObject* parent,
                               std::vector<Component*>& copies);
  // Gone for lookups and handles at once; freed at the end of the frame.
  void Destroy(GameObject* obj);

  // --- queries over live scenes (active objects only) ---
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  GameObject* Find(std::string_view name) const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    FindObjectsOfType(out);
    return out;
  }
  // The same into out (cleared first), which keeps its storage between frames.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out) const {
    out.clear();
    for (Component* c : TypeList(TypeSlot<T>(), &Matches<T>))
      if (c->IsAlive() && IsActive(c)) out.push_back(Listed<T>(c));
  }
  template <class T>
  T* FindObjectOfType() const {
    return FindObjectOfType<T>([](const T&) { return true; });
  }
  // The first (in creation order) for which pred holds.
  template <class T, class Pred>
  T* FindObjectOfType(Pred&& pred) const {
    for (Component* c : TypeList(TypeSlot<T>(), &Matches<T>))
      if (c->IsAlive() && IsActive(c))
        if (T* t = Listed<T>(c); pred(*t)) return t;
    return nullptr;
  }

  // --- frame phases, called by the engine's loop ---
  void RunStarts();
  void RunUpdates();
  void ResumeRoutines(double gameTime, std::uint64_t frame);
  void ResumeEndOfFrame();
  void RemoveDestroyed();

  // --- routines ---
  void StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutines(Behaviour* owner);
  std::size_t routineCount() const { return routines_.size(); }

  // Bumped whenever an object of a live scene changes parent; lets caches of
  // what lies above an object (physics: its nearest rigid body) stay valid.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void OnParentChanged() { ++hierarchyVersion_; }

  // All live components in creation order (destroyed ones until removal).
  const std::vector<Component*>& components() const { return components_; }

  // Engine internals: registration of components of live scenes.
  void OnComponentAdded(Component* c);
  void OnObjectActiveChanged(GameObject* obj, bool active);
  // Creation steps are held back while a tree is being built, then run in order.
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  void RequestCreate(Behaviour* b);

 private:
  static bool IsActive(const Component* c) {
    const GameObject* o = c->gameObject();
    return o && o->activeInHierarchy();
  }
  template <class T>
  static bool Matches(Component* c) {
    return ComponentAs<T>(c) != nullptr;
  }
  // A component of T's list as a T (the list holds only those).
  template <class T>
  static T* Listed(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(c);
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  // A small number per queried type, handed out on first use: the index of
  // the type's list (no hashing of type names on every lookup).
  static std::size_t NextTypeSlot();
  template <class T>
  static std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
  }
  // Every component (destroyed ones until removal) that matches, in creation
  // order. Built on first use, then kept up as components come and go.
  const std::vector<Component*>& TypeList(std::size_t slot, bool (*matches)(Component*)) const;
  void RunCreate(Behaviour* b);

  struct RoutineEntry {
    Handle<Behaviour> owner;
    Behaviour* ownerRaw;
    Routine::Handle h;
    bool stopped = false;
  };
  // Resumes one routine; false once it has finished or was stopped.
  bool Resume(RoutineEntry& e);

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  std::vector<Component*> components_;
  // Behaviours in creation order: those whose first-frame step is still to
  // come, and those not known to lack a per-frame step.
  std::vector<Behaviour*> unstarted_;
  std::vector<Behaviour*> updates_;
  std::uint64_t nextSequence_ = 1;
  std::uint64_t hierarchyVersion_ = 1;
  struct TypeCache {
    bool (*matches)(Component*) = nullptr;
    std::vector<Component*> list;
  };
  mutable std::vector<TypeCache> typeCache_;  // by type slot; unused slots match nothing
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  int batchDepth_ = 0;
  std::vector<Handle<Behaviour>> pendingCreate_;
  bool hasDestroyed_ = false;
};

}  // namespace engine
