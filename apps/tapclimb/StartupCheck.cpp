#include "apps/tapclimb/StartupCheck.h"

#include <exception>
#include <thread>

#include "engine/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UISystem.h"
#include "game/GameContentCheck.h"

namespace tapclimb {

std::string CheckContentBesideTarget(engine::Engine& eng, std::unique_ptr<engine::Scene>& built) {
#ifdef __EMSCRIPTEN__
  constexpr bool kThreads = false;
#else
  constexpr bool kThreads = true;
#endif
  auto* render = eng.FindSystem<engine::RenderSystem>();
  // Headless, the target is opened only for a frame with a screenshot due.
  if (!kThreads || !render || eng.headless() || eng.config().Setting("workers") == "inline")
    return CheckGameContent(eng, "MainScene", &built);
  // The check reaches only the resource cache (locked), the component registry
  // (complete before this) and the scene it builds, then lays out that scene's
  // texts so that their fonts are open for the first frame; opening the target
  // only the render system's target, the window and SDL.
  const engine::Vec2 view{static_cast<float>(eng.input().screenWidth()),
                          static_cast<float>(eng.input().screenHeight())};
  engine::Fonts& fonts = render->fonts();
  std::string problem;
  std::exception_ptr failure;
  std::thread check([&] {
    try {
      problem = CheckGameContent(eng, "MainScene", &built);
      if (problem.empty() && built) engine::PrepareTextsOf(*built, view, fonts);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  render->OpenTarget();
  check.join();
  if (failure) std::rethrow_exception(failure);
  return problem;
}

}  // namespace tapclimb
