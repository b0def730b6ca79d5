#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestSupport.h"

namespace render_test {

inline engine::EngineConfig Sized(int width, int height) {
  engine::EngineConfig c;
  c.width = width;
  c.height = height;
  return c;
}

// A headless engine with only the renderer, drawing into a target of the given
// size, and a scene with a main camera at the origin (orthographic size 5, so
// 96 view pixels per unit in a 540x960 view) over a dark background.
struct RenderFixture {
  explicit RenderFixture(int width = 540, int height = 960) : h(Sized(width, height)) {
    h.engine->AddSystem(std::make_unique<engine::RenderSystem>(*h.engine));
    render = h.engine->FindSystem<engine::RenderSystem>();
  }

  static constexpr const char* kCamera =
      R"({"name":"Camera","tag":"MainCamera","position":[0,0,-10],)"
      R"("components":[{"type":"Camera","orthographicSize":5,"backgroundColor":"#102030"}]})";
  static constexpr std::array<std::uint8_t, 4> kBackground{0x10, 0x20, 0x30, 0xff};

  // Loads a scene of the camera plus the given object nodes (comma-separated JSON).
  void Load(const std::string& objects) {
    std::string error;
    const std::string doc =
        std::string(R"({"objects":[)") + kCamera + (objects.empty() ? "" : "," + objects) + "]}";
    ASSERT_TRUE(h.LoadScene("Test", doc, &error)) << error;
  }

  engine::Image Draw() {
    render->RenderFrame(*h.engine);
    return render->ReadPixels();
  }

  // The image pixel under a view pixel (origin bottom left), for this target.
  std::array<std::uint8_t, 4> AtView(const engine::Image& img, float vx, float vy) const {
    const engine::ViewRect v = render->viewRect();
    return img.At(v.x + static_cast<int>(vx), v.y + v.height - 1 - static_cast<int>(vy));
  }

  testing_support::HeadlessEngine h;
  engine::RenderSystem* render = nullptr;
};

inline std::array<std::uint8_t, 4> Rgba(unsigned rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb), 0xff};
}

inline ::testing::AssertionResult Near(std::array<std::uint8_t, 4> got,
                                       std::array<std::uint8_t, 4> want, int tolerance = 2) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(int(got[i]) - int(want[i])) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ","
             << int(got[3]) << ") is not (" << int(want[0]) << "," << int(want[1]) << ","
             << int(want[2]) << "," << int(want[3]) << ")";
  return ::testing::AssertionSuccess();
}

inline std::string Sprite(const std::string& name, const std::string& fields,
                          const std::string& position = "[0,0,0]") {
  return R"({"name":")" + name + R"(","position":)" + position +
         R"(,"components":[{"type":"SpriteRenderer",)" + fields + "}]}";
}

}  // namespace render_test
