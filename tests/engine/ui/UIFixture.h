#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/Fonts.h"
#include "engine/ui/UI.h"
#include "tests/support/TestSupport.h"

namespace ui_test {

inline engine::EngineConfig ViewOf(int width, int height) {
  engine::EngineConfig c;
  c.width = width;
  c.height = height;
  return c;
}

// A headless engine with the UI system only, with a view of the given size.
struct UIFixture {
  explicit UIFixture(int width = 540, int height = 960) : h(ViewOf(width, height)) {
    h.engine->AddSystem(std::make_unique<engine::UISystem>(*h.engine));
  }

  // Loads a scene of the given object nodes (comma-separated JSON).
  void Load(const std::string& objects) {
    std::string error;
    ASSERT_TRUE(h.LoadScene("Test", R"({"objects":[)" + objects + "]}", &error)) << error;
  }
  engine::GameObject* Find(const std::string& path) const {
    for (const auto& scene : h.engine->world().scenes())
      if (auto* obj = scene->FindPath(path)) return obj;
    return nullptr;
  }
  engine::Vec2 view() const { return engine::CurrentViewSize(); }

  testing_support::HeadlessEngine h;
};

// A rect transform component node.
inline std::string Rt(const std::string& fields) {
  return R"({"type":"RectTransform")" + (fields.empty() ? "" : "," + fields) + "}";
}

}  // namespace ui_test
