/*
 * Runs a task directly on the main thread or when there is no queue, and otherwise posts it,
 * testing the shared open flag under the lock each time.
 */
#include "game/ads/admob/MainThreadHop.h"

#include "engine/Engine.h"

namespace AdsPlugin::AdMobAds {

MainThreadHop::MainThreadHop() : shared_(std::make_shared<Shared>()) {
  shared_->mainThread = std::this_thread::get_id();
  if (engine::Engine* eng = engine::Engine::TryGet()) shared_->queue = &eng->tasks();
}

void MainThreadHop::Run(std::function<void()> task) const {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->open) return;
    if (shared_->queue && std::this_thread::get_id() != shared_->mainThread) {
      // Checked again on the main thread: the owner may close in between.
      shared_->queue->Post([shared = shared_, task = std::move(task)] {
        {
          std::lock_guard again(shared->mutex);
          if (!shared->open) return;
        }
        task();
      });
      return;
    }
  }
  // Runs after the lock is released, because the task may call Run or Close, which take the same
  // non-recursive mutex.
  task();
}

void MainThreadHop::Close() {
  std::lock_guard lock(shared_->mutex);
  shared_->open = false;
}

}  // namespace AdsPlugin::AdMobAds
