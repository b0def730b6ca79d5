#include "engine/assets/Template.h"

#include "engine/Engine.h"
#include "engine/scene/SceneFile.h"

namespace engine {

std::shared_ptr<Template> Template::LoadFromFile(const std::filesystem::path& file,
                                                 std::string& error) {
  Json doc;
  if (!ReadJsonFile(file, file_kinds::kTemplate, doc, error)) return nullptr;
  return FromJson(doc, file.string(), error);
}

std::shared_ptr<Template> Template::FromJson(const nlohmann::ordered_json& doc,
                                             const std::string& file, std::string& error) {
  auto t = std::make_shared<Template>();
  t->scene_ = std::make_unique<Scene>(file);
  ObjectTreeBuilder builder(*t->scene_, file, Engine::Get().registry());
  t->root_ = builder.BuildTemplate(doc);
  if (!t->root_) {
    error = builder.error();
    return nullptr;
  }
  return t;
}

}  // namespace engine
