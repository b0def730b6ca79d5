#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/MainThreadQueue.h"
#include "engine/scene/JsonFields.h"

namespace engine {

class Engine;
class Scene;

// One asynchronous scene load. The file is read and parsed, and the templates and
// assets it names loaded into the resource cache, on a worker thread;
// progress holds at 0.9 while the activation gate is closed; when it opens, the
// objects are created on the main thread and the load is done.
class SceneLoadOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return name_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool parsed_ = false;
  std::string error_;
  Json doc_;
  std::string file_;
  std::unique_ptr<Scene> prepared_;  // built ahead (SceneManager::Prepare): no file to read
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();

  // Loads and activates at once (the first scene); false with error on failure.
  bool LoadScene(const std::string& name, std::string& error);
  // A scene built ahead from its file but not live (the start-up check builds
  // the main scene it checks): the next load of that name, at once or
  // asynchronously, takes it instead of reading and building the file again.
  void Prepare(std::unique_ptr<Scene> scene);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
  Scene* GetSceneByName(const std::string& name) const;
  bool IsLoaded(const std::string& name) const;
  void SetActiveScene(Scene* scene);
  void UnloadScene(const std::string& name);

  // Main thread, once per frame after the task queue: advances the loads.
  void Update();
  // Blocks until every worker has finished (they use the engine's services).
  void WaitForWorkers();
  // Nominal time a headless load takes on the frame clock.
  void SetHeadlessLoadTime(double seconds) { headlessLoadTime_ = seconds; }

 private:
  bool Build(SceneLoadOperation& op);

  Engine& engine_;
  std::vector<std::shared_ptr<SceneLoadOperation>> ops_;
  std::vector<std::unique_ptr<Scene>> prepared_;
  std::unique_ptr<Scene> TakePrepared(const std::string& name);
  std::vector<std::thread> workers_;
  double headlessLoadTime_ = 0.25;
};

}  // namespace engine
