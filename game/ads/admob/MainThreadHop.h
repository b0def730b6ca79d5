#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {
class MainThreadQueue;
}

namespace AdsPlugin::AdMobAds {

// Carries work from whatever thread the ads SDK calls back on to the engine's
// main thread: at once when the call comes on the main thread, else at its
// next frame through the engine's main-thread queue. Copies share one state;
// once the owner closes it (it is going), work handed over is dropped. Made on
// the main thread.
class MainThreadHop {
 public:
  MainThreadHop();
  // From any thread.
  void Run(std::function<void()> task) const;
  // From the main thread: nothing handed over from now on runs.
  void Close();

 private:
  struct Shared {
    std::mutex mutex;
    engine::MainThreadQueue* queue = nullptr;  // null without an engine: run where called
    std::thread::id mainThread;
    bool open = true;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace AdsPlugin::AdMobAds
