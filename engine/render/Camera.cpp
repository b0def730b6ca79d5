/*
 * Converts between view pixels and world units for an orthographic camera, with the view's centre
 * on the camera's position. The screen size is read from the engine's input at each call, so a
 * resize takes effect at once.
 */
#include "engine/render/Camera.h"

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
Vec2 ScreenSize() {
  const Input& in = Engine::Get().input();
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}
}  // namespace

float Camera::PixelsPerUnit() const {
  // Zero or negative sizes become 1e-6, which keeps the divisor positive.
  const float size = orthographicSize > 0 ? orthographicSize : 1e-6f;
  // Size 5 in a 720-pixel-high view gives 720 / 10 = 72 pixels per unit.
  return ScreenSize().y / (2.0f * size);
}

float Camera::HalfWidth() const {
  const Vec2 screen = ScreenSize();
  return screen.y > 0 ? orthographicSize * screen.x / screen.y : 0;
}

Vec3 Camera::ScreenToWorld(Vec3 pixel) const {
  const Vec2 screen = ScreenSize();
  const float ppu = PixelsPerUnit();
  const Vec3 eye = transform().position();
  return {eye.x + (pixel.x - screen.x * 0.5f) / ppu, eye.y + (pixel.y - screen.y * 0.5f) / ppu,
          eye.z + pixel.z};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
  const Vec2 screen = ScreenSize();
  const float ppu = PixelsPerUnit();
  const Vec3 eye = transform().position();
  return {(world.x - eye.x) * ppu + screen.x * 0.5f, (world.y - eye.y) * ppu + screen.y * 0.5f,
          world.z - eye.z};
}

Camera* Camera::Main() {
  Engine* engine = Engine::TryGet();
  // Without an engine there is no world to search.
  if (!engine) return nullptr;
  return engine->world().FindObjectOfType<Camera>(
      [](const Camera& c) { return c.gameObject() && c.gameObject()->CompareTag("MainCamera"); });
}

}  // namespace engine
