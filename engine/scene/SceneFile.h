#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/BoundedRead.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Scene.h"

namespace engine {

class ComponentRegistry;

// Reads and parses a JSON file of a kind (a scene, a template: their size
// limits) through the bounded reader; safe on any thread. Errors name the file
// and, for syntax errors, the byte position.
bool ReadJsonFile(const std::filesystem::path& file, const FileKind& kind, Json& out,
                  std::string& error);

// Builds object trees from scene and template documents into a scene that is not
// live yet (main thread: it may load templates and assets). A node is
//   {"name", "tag", "active", "position", "rotation", "scale",
//    "template": resource path of a template to start from,
//    "components": [{"type": Name, field: value, ...}], "children": [node...]}
// In a node made from a template (and below it), a child node without a
// template whose name is that of one of the template's own children, not yet
// matched, changes that child instead of adding one: its members override the
// child's, as a node's components override those the template gave it.
// References between objects are paths "Root/Child/..." from the scene's roots
// (for a template, from its root object). Objects nest at most
// kMaxObjectNesting deep, counting those a template brings along.
class ObjectTreeBuilder {
 public:
  static constexpr int kMaxObjectNesting = 256;

  ObjectTreeBuilder(Scene& scene, std::string file, const ComponentRegistry& registry);

  // Scene document: {"objects": [node...]}.
  bool BuildScene(const Json& doc);
  // Template document: a single node; returns its object.
  GameObject* BuildTemplate(const Json& doc);
  const std::string& error() const { return error_; }

 private:
  static constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);
  // depth: 1 for a root object; existing: the template's child that the node
  // overrides (null: a new object).
  GameObject* BuildNode(const Json& node, GameObject* parent, std::size_t parentStep,
                        std::string label, int depth, GameObject* existing = nullptr);
  bool ReadComponent(GameObject* obj, const Json& comp, std::size_t step, std::size_t index);
  bool ResolveRefs();
  bool Fail(const std::string& place, const std::string& what);
  bool Fail(std::size_t step, const std::string& what);
  // "objects[0] \"App\" > children[2] \"Ball\"" for a step of the object path.
  std::string Place(std::size_t step) const;
  std::string ComponentPlace(std::size_t step, std::size_t index,
                             const std::string& type = {}) const;

  // One step of an object path: its label ("children[3] \"Name\"") under its parent step.
  struct Step {
    std::size_t parent;
    std::string label;
  };
  struct Pending {
    Component* component;
    const Json* json;
    std::size_t step;
    std::size_t index;
    std::string type;
  };
  std::vector<Step> steps_;
  Scene& scene_;
  std::string file_;
  const ComponentRegistry& registry_;
  std::vector<Pending> pending_;
  std::string error_;
};

}  // namespace engine
