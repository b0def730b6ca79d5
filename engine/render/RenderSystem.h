#pragma once

#include <memory>
#include <string>

#include "engine/System.h"
#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/Image.h"
#include "engine/render/Viewport.h"

namespace engine {

class Camera;

// Draws each frame: world items (sprites, trails, world text, by sorting order
// then creation order) in layer 0 under the main camera, then whatever other
// systems put in the draw list during their OnRender (the UI, layer 1). Draws
// into the window, or headless into an offscreen software target of the
// configured size; writes the PNG screenshots the engine asks for. Added last.
class RenderSystem final : public System {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // This frame's items; cleared after the frame is drawn.
  DrawList& drawList();
  // The fonts every text goes through (opened on first use).
  Fonts& fonts();

  // Trails record their objects' positions every frame, headless too, so a
  // screenshot shows the path that led to it. Objects with SmoothMotion are
  // placed for drawing first (their trails follow where they are drawn), and
  // with EngineConfig::traceDrawn each one's drawn position is traced.
  void OnAnimate(Engine& engine, float deltaTime) override;
  void OnFrameEnd(Engine& engine) override;
  void OnRender(Engine& engine) override;
  // Shows the drawn frame in the window (with vsync where the display has it).
  void OnPresent(Engine& engine) override;

  // Draws a frame now, whether or not the engine would render this frame
  // (tests and benchmarks); writes a screenshot if one is due.
  void RenderFrame(Engine& engine);
  // What this frame would draw (the list so far plus the world), taken out of
  // the system without drawing it (benchmarks compare against plain drawing).
  DrawList CaptureFrame();
  // The last frame drawn, the whole target (bars included).
  Image ReadPixels() const;
  // Where the view sits in the target, in target pixels.
  ViewRect viewRect() const;
  // Opens the drawing target now rather than in the first frame (start-up opens
  // it while other work goes on); false when it cannot be opened, said in the log.
  bool OpenTarget();
  // Whether a drawing target exists (false when the window could not be opened).
  bool ok() const;
  // Number of cached text textures (bounded).
  std::size_t textCacheSize() const;

  static constexpr std::size_t kTextCacheCapacity = 256;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
