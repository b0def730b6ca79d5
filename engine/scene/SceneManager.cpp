/*
 * Turns scene names into live scenes in the World, either at once or through a worker thread. In
 * the threaded path, LoadSceneAsync starts a worker that reads the file and fills the resource
 * cache. A callback handed to the main thread queue then stores the result in the shared
 * SceneLoadOperation, and Update builds the objects once the activation gate is open. LoadScene
 * does the same steps in one call and without the cache filling. Both paths end in Build and first
 * look for a scene handed over through Prepare, which replaces reading and building.
 */
#include "engine/scene/SceneManager.h"

#include "engine/Engine.h"
#include "engine/assets/Template.h"
#include "engine/platform/Trace.h"
#include "engine/scene/SceneFile.h"

namespace engine {

namespace {

// Loads the assets one component names into the resource cache.
class AssetWarmer final : public FieldVisitor {
 public:
  // Keeps a reference, so the JSON component must outlive the warmer; PrepareAssets makes one per
  // component and drops it within the same loop pass.
  explicit AssetWarmer(const Json& comp) : comp_(comp) {}
  // VisitFields passes in the slot and its JSON key. A key that is absent or not a string is
  // skipped, since there is no asset name to load.
  void Asset(std::string_view name, AssetSlot& slot) override {
    auto it = comp_.find(std::string(name));
    if (it == comp_.end() || !it->is_string()) return;
    std::string ignored;  // the build on the main thread reports what is wrong, with its place
    slot.Load(it->get<std::string>(), ignored);
  }

 private:
  const Json& comp_;
};

// Worker thread: prepares the templates and assets a parsed scene names, so that
// building it on the main thread finds them cached. Errors are left to the build.
void PrepareAssets(const Json& node, Resources& resources, const ComponentRegistry& registry) {
  // The same function takes the whole document, an array of objects or a single object, so the
  // recursion can pass on "objects" and "children" without checking their kind first.
  if (node.is_array()) {
    for (const Json& n : node) PrepareAssets(n, resources, registry);
    return;
  }
  if (!node.is_object()) return;
  if (auto objects = node.find("objects"); objects != node.end())
    PrepareAssets(*objects, resources, registry);
  if (auto t = node.find("template"); t != node.end() && t->is_string()) {
    std::string ignored;
    resources.Load<Template>(t->get<std::string>(), &ignored);
  }
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const Json& comp : *comps) {
      if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string()) continue;
      // A throwaway component, created because its VisitFields knows which JSON keys name assets.
      // It dies at the end of the pass; what lasts is the cache entry. An unknown type gives null
      // here and is skipped.
      std::unique_ptr<Component> probe = registry.Create(comp["type"].get<std::string>());
      if (!probe) continue;
      AssetWarmer warmer(comp);
      probe->VisitFields(warmer);
    }
  }
  if (auto kids = node.find("children"); kids != node.end())
    PrepareAssets(*kids, resources, registry);
}

}  // namespace

// The workers hold references to the engine's resources and registry, and destroying a std::thread
// that is still joinable ends the program, so they are joined first.
SceneManager::~SceneManager() {
  WaitForWorkers();
}

void SceneManager::WaitForWorkers() {
  // Joined threads stay in the list, and the joinable test lets a second call pass over them.
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

void SceneManager::Prepare(std::unique_ptr<Scene> scene) {
  if (!scene) return;
  // Keeps at most one prepared scene per name: a later one replaces the earlier.
  std::erase_if(prepared_, [&](const auto& s) { return s->name() == scene->name(); });
  prepared_.push_back(std::move(scene));
}

std::unique_ptr<Scene> SceneManager::TakePrepared(const std::string& name) {
  for (auto it = prepared_.begin(); it != prepared_.end(); ++it)
    if ((*it)->name() == name) {
      // Ownership is moved out before the erase, which would otherwise destroy the scene along
      // with its list entry.
      std::unique_ptr<Scene> scene = std::move(*it);
      prepared_.erase(it);
      return scene;
    }
  return nullptr;
}

// A prepared scene goes straight to the world. Otherwise the scene is filled while still outside
// the world and added only after BuildScene succeeds, so a failure discards the partial scene and
// leaves its text in op.error_.
bool SceneManager::Build(SceneLoadOperation& op) {
  if (op.prepared_) {
    engine_.world().AddScene(std::move(op.prepared_));
    return true;
  }
  auto scene = std::make_unique<Scene>(op.name_);
  ObjectTreeBuilder builder(*scene, op.file_, engine_.registry());
  if (!builder.BuildScene(op.doc_)) {
    op.error_ = builder.error();
    return false;
  }
  // The caller may keep the operation long after the load, so the parsed document is released
  // here.
  op.doc_ = Json();
  engine_.world().AddScene(std::move(scene));
  return true;
}

bool SceneManager::LoadScene(const std::string& name, std::string& error) {
  SceneLoadOperation op;
  op.name_ = name;
  if ((op.prepared_ = TakePrepared(name))) {
    // The result can be ignored, because Build returns true whenever op.prepared_ is set.
    Build(op);
    SetActiveScene(GetSceneByName(name));
    return true;
  }
  auto file = engine_.resources().FileFor("Scenes/" + name, ".json");
  if (!file) {
    error = "scene name \"" + name + "\" is not a valid resource name";
    return false;
  }
  op.file_ = file->string();
  if (!ReadJsonFile(*file, file_kinds::kScene, op.doc_, error)) return false;
  if (!Build(op)) {
    error = op.error_;
    return false;
  }
  // Activation is explicit here. The asynchronous path leaves the active scene alone, except that
  // AddScene fills the place when there is none.
  SetActiveScene(GetSceneByName(name));
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = name;
  // Queued before the name is checked, so that an invalid name is also logged and finished by
  // Update.
  ops_.push_back(op);
  auto file = engine_.resources().FileFor("Scenes/" + name, ".json");
  if (!file) {
    op->error_ = "scene name \"" + name + "\" is not a valid resource name";
    return op;
  }
  op->file_ = file->string();
  MainThreadQueue& queue = engine_.tasks();
  // With a deterministic queue the result is due at a fixed point on the clock: a load begun at
  // 2.0 with the default 0.25 is due at 2.25, however long the reading takes.
  const double due = engine_.time().realtimeSinceStartup + headlessLoadTime_;
  auto expectation = queue.Expect(queue.deterministic() ? due : 0);
  std::string path = op->file_;
  Resources& resources = engine_.resources();
  const ComponentRegistry& registry = engine_.registry();
  // A scene built ahead needs no reading; it is let in at the same moment.
  op->prepared_ = TakePrepared(name);
  const bool built = op->prepared_ != nullptr;
  auto read = [op, expectation, path, built, &resources, &registry] {
    // The worker writes its result into doc and err, not into the operation, whose fields the main
    // thread may be reading. They are copied over in the callback given to Fulfil.
    auto doc = std::make_shared<Json>();
    auto err = std::make_shared<std::string>();
    // For a prepared scene the document stays empty, which does no harm because Build takes the
    // prepared branch without looking at it.
    const bool ok = built || ReadJsonFile(path, file_kinds::kScene, *doc, *err);
    if (ok && !built) PrepareAssets(*doc, resources, registry);
    MainThreadQueue::Fulfil(expectation, [op, doc, err, ok] {
      if (!ok) {
        op->error_ = *err;
        return;
      }
      op->doc_ = std::move(*doc);
      op->parsed_ = true;
      op->progress_ = 0.9f;
      // The moment a load is ready to be let in (start-up measurements read it).
      if (Engine* e = Engine::TryGet(); e && e->trace().enabled())
        e->TraceEvent("scene", {{"name", op->name_},
                                {"what", "ready"},
                                {"realTime", Trace::Number(static_cast<float>(e->RealTime()))}});
    });
  };
  // "workers" = "inline": read on this thread (a process that forks runs no other).
  if (engine_.config().Setting("workers") == "inline")
    read();
  else
    workers_.emplace_back(std::move(read));
  return op;
}

void SceneManager::Update() {
  for (auto& op : ops_) {
    if (op->done_) continue;
    if (!op->error_.empty()) {
      Log::Error("scene \"" + op->name_ + "\" failed to load: " + op->error_);
      op->done_ = true;
      continue;
    }
    // With the gate closed the operation stays in ops_ and is looked at again on the next call.
    if (op->parsed_ && op->allowSceneActivation) {
      if (Build(*op)) {
        op->progress_ = 1;
      } else {
        // A failed build leaves progress at 0.9 but still counts as done; callers tell the two
        // outcomes apart with failed().
        Log::Error("scene \"" + op->name_ + "\" failed to load: " + op->error_);
      }
      op->done_ = true;
    }
  }
  // Drops the manager's share only; a caller holding the pointer can still read the result.
  std::erase_if(ops_, [](const auto& op) { return op->done_; });
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (auto& s : engine_.world().scenes())
    if (s->name() == name && s->isLoaded()) return s.get();
  return nullptr;
}

bool SceneManager::IsLoaded(const std::string& name) const {
  return GetSceneByName(name) != nullptr;
}

void SceneManager::SetActiveScene(Scene* scene) {
  if (scene) engine_.world().SetActiveScene(scene);
}

void SceneManager::UnloadScene(const std::string& name) {
  // An unknown name gives null, which World::UnloadScene ignores.
  engine_.world().UnloadScene(GetSceneByName(name));
}

}  // namespace engine
