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
  // Loads a template file and the templates it uses. A template that includes
  // itself, directly or through others, is refused with every file of the cycle.
  static std::shared_ptr<Template> LoadFromFile(const std::filesystem::path& file,
                                                std::string& error);
  // Builds a template from an already parsed document (tools, tests).
  static std::shared_ptr<Template> FromJson(const nlohmann::ordered_json& doc,
                                            const std::string& file, std::string& error);

  GameObject* root() const { return root_; }
  Scene& scene() { return *scene_; }
  // How many objects deep the tree is (1: the root alone).
  int height() const { return height_; }

 private:
  std::unique_ptr<Scene> scene_;
  GameObject* root_ = nullptr;
  int height_ = 1;
};

}  // namespace engine
