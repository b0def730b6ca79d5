/*
 * Builds a template's object tree in a Scene of its own, which the Template keeps alive along with
 * the root pointer into it. LoadFromFile checks the file against those this thread is still
 * loading, then parses it and hands the document to FromJson, which does the building.
 */
#include "engine/assets/Template.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/SceneFile.h"

namespace engine {

namespace {

// The template files this thread is loading, outermost first: a file that is
// already on the way in closes a cycle.
thread_local std::vector<std::filesystem::path> loading;

// Keeps the file on the list for one scope, so every return from LoadFromFile, failed or not,
// takes it off again.
class Loading {
 public:
  explicit Loading(const std::filesystem::path& file) { loading.push_back(file); }
  ~Loading() { loading.pop_back(); }
  Loading(const Loading&) = delete;
  Loading& operator=(const Loading&) = delete;
};

// A leaf counts 1, a root with a child and a grandchild 3.
int Height(const GameObject& obj) {
  int below = 0;
  for (const GameObject* c : obj.children()) below = std::max(below, Height(*c));
  return below + 1;
}

}  // namespace

std::shared_ptr<Template> Template::LoadFromFile(const std::filesystem::path& file,
                                                 std::string& error) {
  const std::filesystem::path key = file.lexically_normal();
  if (auto it = std::find(loading.begin(), loading.end(), key); it != loading.end()) {
    error = "template cycle: ";
    // Starts at the repeated file, leaving out those that merely led to it: with A, B, C loading,
    // B again reads "B includes C includes B".
    for (; it != loading.end(); ++it) error += it->string() + " includes ";
    error += key.string();
    return nullptr;
  }
  const Loading guard(key);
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
  t->height_ = Height(*t->root_);  // at most the builder's nesting limit
  return t;
}

}  // namespace engine
