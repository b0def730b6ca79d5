#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/scene/Scene.h"

namespace engine {

// An object tree kept outside the live scenes; Instantiate deep-copies it.
class Template final : public Asset {
 public:
  static constexpr std::string_view kExtension = ".json";
  static std::shared_ptr<Template> LoadFromFile(const std::filesystem::path& file,
                                                std::string& error);
  // Builds a template from an already parsed document (tools, tests).
  static std::shared_ptr<Template> FromJson(const nlohmann::ordered_json& doc,
                                            const std::string& file, std::string& error);

  GameObject* root() const { return root_; }
  Scene& scene() { return *scene_; }

 private:
  std::unique_ptr<Scene> scene_;
  GameObject* root_ = nullptr;
};

}  // namespace engine
