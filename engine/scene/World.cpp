/*
 * Runs the life of scenes, objects, components and coroutines. New components are registered in
 * flat lists, get their attach and activation hooks, and receive OnCreate when the outermost batch
 * closes; RunStarts and RunUpdates then walk the lists in registration order. Destroying only
 * marks things and calls hooks, and RemoveDestroyed later drops the pointers and frees the memory.
 * Many loops here call user code that can add entries, so they use indices and a size taken
 * beforehand.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "engine/scene/FieldVisitor.h"

namespace engine {

World::World() = default;

World::~World() {
  // Coroutine frames may refer to behaviours, so they are destroyed while the scenes that own
  // those behaviours still exist.
  for (auto& r : routines_)
    if (r->h) r->h.destroy();
  routines_.clear();
  scenes_.clear();
}

// --- scenes ---------------------------------------------------------------

Scene* World::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), this));
  if (!active_) active_ = scenes_.back().get();
  return scenes_.back().get();
}

// Takes ownership of a scene built outside the world and makes it live. Components are registered
// in a first pass and given hooks in a second, so a hook in the first object can already find
// components of the last.
Scene* World::AddScene(std::unique_ptr<Scene> scene) {
  Scene* s = scene.get();
  s->world_ = this;
  scenes_.push_back(std::move(scene));
  if (!active_) active_ = s;
  BeginBatch();
  // Every object exists before any hook or creation step runs.
  for (auto& obj : s->objects_) {
    for (auto& c : obj->components_) OnComponentAdded(c.get());
  }
  for (auto& obj : s->objects_) {
    for (auto& c : obj->components_) {
      // A hook that ran earlier in this loop may have destroyed this component.
      if (!c->IsAlive()) continue;
      c->OnAttached();
      if (obj->activeInHierarchy()) c->OnActivated();
      // Asked even for inactive objects: RunCreate turns those away, and OnObjectActiveChanged
      // asks again when they become active.
      if (auto* b = c->AsBehaviour()) RequestCreate(b);
    }
  }
  EndBatch();
  return s;
}

void World::UnloadScene(Scene* scene) {
  if (!scene) return;
  // Works on a copy of the roots, so the loop doesn't depend on roots_ staying unchanged while
  // Destroy runs.
  for (GameObject* r : std::vector<GameObject*>(scene->roots_)) Destroy(r);
  // Objects created without a parent later in the frame must not land in a scene about to be
  // removed.
  if (active_ == scene) active_ = nullptr;
  // The scene object itself goes at the end of the frame with its objects.
  scene->unloading_ = true;
  // Needed for a scene without roots, where no Destroy call sets the flag and RemoveDestroyed
  // would return early.
  hasDestroyed_ = true;
}

// There is no test for loading or unloading, so a scene waiting for removal is still found.
Scene* World::FindScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

// --- objects --------------------------------------------------------------

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  // The parent's scene wins over the active one. With neither, a scene is created, and it becomes
  // the active one because active_ is null at that point.
  Scene* scene = parent ? parent->scene() : active_;
  if (!scene) scene = CreateScene("Scene");
  return scene->CreateObject(std::move(name), parent);
}

namespace {

// Source objects and components with their copies, sorted by source: a
// template's tree is small, and one sorted list costs one allocation, not one
// per entry.
using CopyMap = std::vector<std::pair<const Object*, Object*>>;

// Points references into the source tree at the matching objects of the copy.
class RemapVisitor final : public FieldVisitor {
 public:
  explicit RemapVisitor(const CopyMap& map) : map_(map) {}
  void Ref(std::string_view, RefSlot& slot) override {
    // A reference to something outside the copied tree has no entry and keeps pointing at the
    // original, as does a null one.
    const Object* source = slot.Get();
    auto it =
        std::lower_bound(map_.begin(), map_.end(), source, [](const auto& entry, const Object* o) {
          // std::less gives a total order over unrelated pointers, which the built-in < does not
          // promise. The sort in CloneTree must use the same order.
          return std::less<const Object*>()(entry.first, o);
        });
    if (it != map_.end() && it->first == source) slot.Set(it->second);
  }
  void List(std::string_view, ListSlot& list) override {
    // Goes into elements, and into records below, so that references nested at any depth are
    // remapped too.
    for (std::size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
  }
  void Record(std::string_view, RecordSlot& r) override { r.VisitFields(*this); }

 private:
  const CopyMap& map_;
};

}  // namespace

// Copies in three passes: objects, then components, then references, since a reference may point
// to something copied later. It appends the new components to copies and runs no lifecycle hooks;
// that is left to Instantiate.
GameObject* World::CloneTree(const GameObject& source, Scene& scene, GameObject* parent,
                             std::vector<Component*>& copies) {
  CopyMap map;
  auto copyTree = [&](auto& self, const GameObject& src, GameObject* dstParent) -> GameObject* {
    GameObject* dst = scene.CreateObject(src.name(), dstParent);
    dst->tag_ = src.tag_;
    dst->activeSelf_ = src.activeSelf_;
    // Set directly rather than through an activation call, so no hooks fire. Parents are copied
    // before children, so the parent's value is already right.
    dst->activeInHierarchy_ =
        src.activeSelf_ && (dstParent ? dstParent->activeInHierarchy() : true);
    dst->transform_.localPos_ = src.transform_.localPos_;
    dst->transform_.localRot_ = src.transform_.localRot_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    // The local values were written past the setters, so the cached world values must be
    // invalidated by hand.
    dst->transform_.MarkDirty();
    map.emplace_back(&src, dst);
    for (GameObject* c : src.children_)
      if (c->IsAlive()) self(self, *c, dst);
    return dst;
  };
  GameObject* root = copyTree(copyTree, source, parent);
  // Components after the whole tree exists, so hooks find children and parents.
  const std::size_t firstCopy = copies.size();
  // The same walk as the tree's, so the objects come in the order they were copied.
  std::size_t nextObject = 0;
  auto copyComponents = [&](auto& self, const GameObject& src) -> void {
    // The first entries of map are still the objects in walk order. For a root with children A and
    // B, where A has a child C, the indices are root 0, A 1, C 2, B 3. Both walks must skip dead
    // children alike, or components would go to the wrong object.
    auto* dst = static_cast<GameObject*>(map[nextObject++].second);
    for (const auto& c : src.components_) {
      if (!c->IsAlive()) continue;
      std::unique_ptr<Component> copy = c->Clone();
      map.emplace_back(c.get(), copy.get());
      copies.push_back(copy.get());
      copy->owner_ = dst;
      dst->components_.push_back(std::move(copy));
    }
    for (GameObject* c : src.children_)
      if (c->IsAlive()) self(self, *c);
  };
  copyComponents(copyComponents, source);
  // Sorting must wait until here, because the component pass finds its objects by position.
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) {
    return std::less<const Object*>()(a.first, b.first);
  });
  RemapVisitor remap(map);
  for (std::size_t i = firstCopy; i < copies.size(); ++i) copies[i]->VisitFields(remap);
  return root;
}

GameObject* World::Instantiate(const GameObject& source, GameObject* parent) {
  Scene* scene = parent ? parent->scene() : active_;
  if (!scene) scene = CreateScene("Scene");
  std::vector<Component*> copies;
  BeginBatch();
  GameObject* root = CloneTree(source, *scene, parent, copies);
  // In a scene that is not live the copies are left without registration or hooks; AddScene does
  // both when the scene enters the world.
  if (scene->isLive()) {
    for (Component* c : copies) OnComponentAdded(c);
    for (Component* c : copies) {
      c->OnAttached();
      if (c->gameObject()->activeInHierarchy()) c->OnActivated();
      if (auto* b = c->AsBehaviour()) RequestCreate(b);
    }
  }
  EndBatch();
  return root;
}

// Runs the farewell hooks and marks the tree, while the memory stays until RemoveDestroyed. Null
// or an object already destroyed is ignored, so a repeated call doesn't repeat the hooks.
void World::Destroy(GameObject* obj) {
  if (!obj || !obj->IsAlive()) return;
  obj->DetachFromParent();
  auto walk = [&](auto& self, GameObject* o) -> void {
    // Children go first, so a parent's hooks run after those of everything below it.
    for (GameObject* c : o->children_) self(self, c);
    for (auto& c : o->components_) {
      if (!c->IsAlive()) continue;
      if (auto* b = c->AsBehaviour()) StopRoutines(b);
      // OnDeactivated goes only to components that were active in the hierarchy, and comes before
      // OnDestroyed.
      if (o->activeInHierarchy_ && obj->scene()->isLive()) c->OnDeactivated();
      if (obj->scene()->isLive()) c->OnDestroyed();
    }
  };
  walk(walk, obj);
  // Marked after the walk: the IsAlive test inside it would otherwise skip the components that
  // need their hooks.
  obj->MarkTreeDestroyed();
  obj->scene()->hasDestroyed_ = true;
  hasDestroyed_ = true;
}

// --- queries ----------------------------------------------------------------

GameObject* World::FindWithTag(std::string_view tag) const {
  // Scenes are searched in the order they were added; the first active match wins, and inactive
  // objects are passed over.
  for (auto& s : scenes_)
    for (auto& o : s->objects_)
      if (o->activeInHierarchy() && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_)
    for (auto& o : s->objects_)
      if (o->activeInHierarchy() && o->tag_ == tag) out.push_back(o.get());
  return out;
}

GameObject* World::Find(std::string_view name) const {
  for (auto& s : scenes_)
    for (auto& o : s->objects_)
      if (o->activeInHierarchy() && o->name_ == name) return o.get();
  return nullptr;
}

std::size_t World::NextTypeSlot() {
  // One counter for the whole process, so a slot number means the same thing in different worlds.
  // Being atomic, it gives no number twice, even across threads.
  static std::atomic<std::size_t> next{0};
  return next++;
}

// The first request for a slot scans all components; from then on OnComponentAdded keeps the list
// current. A slot must be used with the same matches function throughout, because the first one is
// stored. The result is the live list: it grows as components are added and can hold dead ones
// until RemoveDestroyed.
const std::vector<Component*>& World::TypeList(std::size_t slot,
                                               bool (*matches)(Component*)) const {
  if (slot >= typeCache_.size()) typeCache_.resize(slot + 1);
  TypeCache& cache = typeCache_[slot];
  // A null matches means the slot was not asked for yet, which an empty list could not tell, since
  // a type may simply have no components.
  if (!cache.matches) {
    cache.matches = matches;
    for (Component* c : components_)
      if (matches(c)) cache.list.push_back(c);
  }
  return cache.list;
}

// --- lifecycle --------------------------------------------------------------

void World::OnComponentAdded(Component* c) {
  // Call once per component: a second call would enter it in the lists twice and give it a new
  // sequence number.
  c->sequence_ = nextSequence_++;
  components_.push_back(c);
  if (auto* b = c->AsBehaviour()) {
    unstarted_.push_back(b);
    updates_.push_back(b);
  }
  for (TypeCache& cache : typeCache_)
    if (cache.matches && cache.matches(c)) cache.list.push_back(c);
}

void World::OnObjectActiveChanged(GameObject* obj, bool active) {
  // The size is read again on each pass, since a hook may add components and make the vector move
  // its storage.
  for (std::size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    if (!c->IsAlive()) continue;
    if (active) {
      c->OnActivated();
      // An object that was inactive when added gets its OnCreate here, on its first activation.
      if (auto* b = c->AsBehaviour()) RequestCreate(b);
    } else {
      // Deactivating ends the routines for good; activating the object again does not resume them.
      if (auto* b = c->AsBehaviour()) StopRoutines(b);
      c->OnDeactivated();
    }
  }
}

void World::RequestCreate(Behaviour* b) {
  if (b->created_) return;
  if (batchDepth_ > 0) {
    // Stored as a handle, since the behaviour may be destroyed before the batch ends.
    pendingCreate_.emplace_back(b);
    return;
  }
  RunCreate(b);
}

void World::EndBatch() {
  // Batches nest: with two open, the inner end takes the depth from 2 to 1 and returns, and the
  // outer end runs the creation steps.
  if (--batchDepth_ > 0) return;
  // Creation steps may create more objects; those run their own steps at once.
  std::vector<Handle<Behaviour>> pending;
  // Swapped out first, so that batches opened by these steps fill a fresh list rather than the one
  // being walked.
  pending.swap(pendingCreate_);
  for (auto& h : pending)
    if (Behaviour* b = h.get()) RunCreate(b);
}

void World::RunCreate(Behaviour* b) {
  if (b->created_ || !b->IsAlive() || !b->gameObject()->activeInHierarchy()) return;
  // Set before the call, so a request made from within OnCreate doesn't run it again.
  b->created_ = true;
  b->OnCreate();
}

namespace {
// Behaviour::isActiveAndEnabled, inlined for the loops over every behaviour.
bool ActiveAndEnabled(const Behaviour* b) {
  const GameObject* o = b->gameObject();
  return b->enabled && b->IsAlive() && o && o->activeInHierarchy();
}
}  // namespace

void World::RunStarts() {
  // Only the behaviours not started yet, in creation order; those added
  // during the loop wait for the next frame.
  const std::size_t n = unstarted_.size();
  bool anyStarted = false;
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = unstarted_[i];
    // Behaviours that are disabled, inactive or not created yet stay in the list and are tried
    // again on the next call.
    if (b->started_ || !b->created_ || !ActiveAndEnabled(b)) continue;
    b->started_ = true;
    anyStarted = true;
    b->OnStart();
  }
  if (!anyStarted) return;
  const auto end = unstarted_.begin() + static_cast<std::ptrdiff_t>(n);
  // Compacts only the first n entries and keeps what was added during the loop. With n = 3, a and
  // c started and d added meanwhile, a b c d becomes b d.
  unstarted_.erase(
      std::remove_if(unstarted_.begin(), end, [](Behaviour* b) { return b->started_; }), end);
}

void World::RunUpdates() {
  // Behaviours in creation order, less those found to have no per-frame step.
  const std::size_t n = updates_.size();
  bool anyWithout = false;
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = updates_[i];
    if (!b->started_ || !ActiveAndEnabled(b)) continue;
    b->OnUpdate();
    // Read after the call, since OnUpdate may set it. The entry is removed after the loop, because
    // erasing now would shift the indices.
    anyWithout = anyWithout || b->noUpdate_;
  }
  if (anyWithout) std::erase_if(updates_, [](Behaviour* b) { return b->noUpdate_; });
}

// --- routines ---------------------------------------------------------------

void World::StartRoutine(Behaviour* owner, Routine routine) {
  auto entry = std::make_unique<RoutineEntry>();
  entry->owner = owner;
  entry->ownerRaw = owner;
  entry->h = routine.Release();
  if (!entry->h) return;
  // Points to the heap entry, not into the vector, so it stays valid if the routine starts others
  // and routines_ grows.
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  Resume(*e);
}

void World::StopRoutines(Behaviour* owner) {
  // Only marks them: the routine being stopped may be the one now running, and a coroutine frame
  // may be destroyed only while suspended. RemoveDestroyed frees it.
  for (auto& r : routines_)
    if (r->ownerRaw == owner) r->stopped = true;
}

bool World::Resume(RoutineEntry& e) {
  if (e.stopped || !e.h || e.h.done()) return false;
  // Clears the wait just served, so the routine cannot be judged by it again after its next
  // suspension.
  e.h.promise().wait = {};
  e.h.resume();
  return !e.h.done() && !e.stopped;
}

void World::ResumeRoutines(double gameTime, std::uint64_t frame) {
  // Times are sums of frame times; allow for the rounding of those sums.
  constexpr double kEpsilon = 1e-7;
  // Routines started during this loop have already run their first stretch, so they are left for
  // the next call.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->stopped || !e->h || e->h.done()) continue;
    Behaviour* owner = e->owner.get();
    // A dead or inactive owner ends the routine for good. The owner's enabled flag is not looked
    // at, so disabling a behaviour leaves its routines running.
    if (!owner || !owner->gameObject()->activeInHierarchy()) {
      e->stopped = true;
      continue;
    }
    const RoutineWait& w = e->h.promise().wait;
    bool due = false;
    switch (w.kind) {
      case RoutineWait::Kind::Seconds:
        // Ten steps of 0.1 add up to 0.9999999999999999, so without the allowance a wait until 1.0
        // would end one frame late.
        due = gameTime + kEpsilon >= w.until;
        break;
      case RoutineWait::Kind::NextFrame:
        due = frame >= w.frame;
        break;
      case RoutineWait::Kind::While:
        // A missing predicate counts as a condition that no longer holds, so the routine goes on.
        due = !w.predicate || !w.predicate();
        break;
      case RoutineWait::Kind::EndOfFrame:
        // Left to ResumeEndOfFrame, which picks out this kind of wait.
        due = false;
        break;
      case RoutineWait::Kind::None:
        due = true;
        break;
    }
    if (due) Resume(*routines_[i]);
  }
}

// Visits each routine at most once, so one that waits for the end of the frame again inside its
// loop is resumed on the next call, not in this one.
void World::ResumeEndOfFrame() {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->stopped || !e->h || e->h.done()) continue;
    if (e->h.promise().wait.kind != RoutineWait::Kind::EndOfFrame) continue;
    Behaviour* owner = e->owner.get();
    if (!owner || !owner->gameObject()->activeInHierarchy()) {
      e->stopped = true;
      continue;
    }
    Resume(*routines_[i]);
  }
}

void World::RemoveDestroyed() {
  // Done on every call, before the early return, because routines also finish when nothing was
  // destroyed.
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) {
    if (r->stopped || !r->h || r->h.done()) {
      if (r->h) r->h.destroy();
      return true;
    }
    return false;
  });
  if (!hasDestroyed_) return;
  hasDestroyed_ = false;
  // These lists hold plain pointers, so they must be cleared of dead entries before the scenes
  // free the objects; afterwards IsAlive would read freed memory.
  std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
  for (TypeCache& cache : typeCache_)
    std::erase_if(cache.list, [](Component* c) { return !c->IsAlive(); });
  std::erase_if(unstarted_, [](Behaviour* b) { return !b->IsAlive(); });
  std::erase_if(updates_, [](Behaviour* b) { return !b->IsAlive(); });
  for (auto& s : scenes_) s->RemoveDestroyed();
  std::erase_if(scenes_, [this](const std::unique_ptr<Scene>& s) {
    const bool gone = s->unloading_;
    // An unloading scene may have been made active again since UnloadScene cleared the pointer.
    if (gone && active_ == s.get()) active_ = nullptr;
    return gone;
  });
  // Falls back to the oldest remaining scene. With none left active_ stays null, and the next
  // object created without a parent brings a new scene.
  if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
}

}  // namespace engine
