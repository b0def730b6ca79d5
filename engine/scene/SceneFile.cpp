/*
 * Turns a parsed scene or template document into objects in two passes. The first walks the nodes
 * depth first, creating or cloning objects, setting their members and reading plain component
 * values, and queues each component with its JSON. The second runs once the whole tree exists and
 * fills in the references, so a reference may point to an object that comes later in the document.
 * The first error stops the build, and objects made before it stay in the scene.
 */
#include "engine/scene/SceneFile.h"

#include "engine/Engine.h"
#include "engine/assets/Template.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

namespace engine {

bool ReadJsonFile(const std::filesystem::path& file, const FileKind& kind, Json& out,
                  std::string& error) {
  std::string text;
  // The bounded reader fills error itself when it fails; only syntax errors are worded here. A
  // byte of 0 means the parser gave no position, so that part is left out.
  if (ReadRegularFile(file, kind, text, error) != ReadOutcome::Read) return false;
  JsonSyntaxError syntax;
  if (!ParseJson(text, out, syntax)) {
    error = file.string() + ": malformed JSON" +
            (syntax.byte ? " at byte " + std::to_string(syntax.byte) : std::string()) + ": " +
            syntax.what;
    return false;
  }
  return true;
}

ObjectTreeBuilder::ObjectTreeBuilder(Scene& scene, std::string file,
                                     const ComponentRegistry& registry)
    : scene_(scene), file_(std::move(file)), registry_(registry) {}

// Keeps the first message and drops later ones. It returns false so that callers can report and
// leave in one statement.
bool ObjectTreeBuilder::Fail(const std::string& place, const std::string& what) {
  if (error_.empty()) error_ = file_ + ": " + place + ": " + what;
  return false;
}

// Tests error_ before calling Place, so the path text is not built for a message that would be
// dropped.
bool ObjectTreeBuilder::Fail(std::size_t step, const std::string& what) {
  return error_.empty() ? Fail(Place(step), what) : false;
}

std::string ObjectTreeBuilder::Place(std::size_t step) const {
  std::vector<const std::string*> labels;
  // Parent links lead from the node up to its root, so labels holds the innermost step first; the
  // loop below reads it from the back.
  for (std::size_t s = step; s != kNoStep; s = steps_[s].parent) labels.push_back(&steps_[s].label);
  // A path hundreds of objects long says where it starts and where it ends.
  constexpr std::size_t kShown = 3;
  std::string out;
  const std::size_t n = labels.size();
  for (std::size_t i = 0; i < n; ++i) {
    // With 10 steps, indexes 0 to 2 are printed, then "(4 more)"; i becomes 6 and the loop's
    // increment takes it to 7, so 7 to 9 follow. Up to 7 steps are shown in full.
    if (n > 2 * kShown + 1 && i == kShown) {
      out += " > ... (" + std::to_string(n - 2 * kShown) + " more)";
      i = n - kShown - 1;
      continue;
    }
    if (!out.empty()) out += " > ";
    out += *labels[n - 1 - i];
  }
  return out;
}

bool ObjectTreeBuilder::BuildScene(const Json& doc) {
  if (!doc.is_object()) return Fail("document", "expected an object with \"objects\"");
  // "name" is accepted here but not read. Any other extra member is an error, so a misspelt one
  // does not pass silently.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "name")
      return Fail("document", "unknown member \"" + it.key() + "\"");
  auto objs = doc.find("objects");
  if (objs == doc.end() || !objs->is_array())
    return Fail("document", "\"objects\" must be an array");
  for (std::size_t i = 0; i < objs->size(); ++i)
    if (!BuildNode((*objs)[i], nullptr, kNoStep, "objects[" + std::to_string(i) + "]", 1))
      return false;
  // Must come after the loop: paths are looked up from the scene's roots, and all of them have to
  // exist by then.
  return ResolveRefs();
}

GameObject* ObjectTreeBuilder::BuildTemplate(const Json& doc) {
  GameObject* root = BuildNode(doc, nullptr, kNoStep, "root", 1);
  if (!root || !ResolveRefs()) return nullptr;
  return root;
}

// Builds one node and, by recursion, everything below it. Null means failure with error_ set, and
// each caller passes it straight up. The object is settled first, then its own members, its
// components and last its children, so overrides land on a clone that is already complete.
GameObject* ObjectTreeBuilder::BuildNode(const Json& node, GameObject* parent,
                                         std::size_t parentStep, std::string label, int depth,
                                         GameObject* existing) {
  // The place of this node is its label under its parent's: built into text
  // only for a message, so the cost stays linear in the document.
  const std::size_t me = steps_.size();
  // Steps are added but not removed, because queued components refer to them by index until the
  // references are resolved. Use the index rather than a reference to the step: recursion grows
  // the vector and may move its elements.
  steps_.push_back({parentStep, std::move(label)});
  if (!node.is_object()) {
    Fail(me, "an object node must be a JSON object");
    return nullptr;
  }
  static const char* kKeys[] = {"name",  "tag",      "active",     "position", "rotation",
                                "scale", "template", "components", "children"};
  for (auto it = node.begin(); it != node.end(); ++it) {
    bool known = false;
    for (const char* k : kKeys) known = known || it.key() == k;
    if (!known) {
      Fail(me, "unknown member \"" + it.key() + "\"");
      return nullptr;
    }
  }
  std::string name;
  if (auto n = node.find("name"); n != node.end()) {
    if (!n->is_string()) {
      Fail(me, "\"name\" must be a string");
      return nullptr;
    }
    name = n->get<std::string>();
  }
  // Added before the depth check and the later ones, so that their messages can name the object.
  if (!name.empty()) steps_[me].label += " \"" + name + "\"";
  const std::string tooDeep = "objects nest deeper than " + std::to_string(kMaxObjectNesting);
  // Checked before any child is visited, which also bounds the recursion of this function.
  if (depth > kMaxObjectNesting) {
    Fail(me, tooDeep);
    return nullptr;
  }

  GameObject* obj = existing;
  if (existing) {
    // Matched by name and without a template of its own (see BuildNode's caller).
  } else if (auto t = node.find("template"); t != node.end()) {
    if (!t->is_string()) {
      Fail(me, "\"template\" must be a resource path");
      return nullptr;
    }
    std::string err;
    const std::string path = t->get<std::string>();
    auto tmpl = Engine::Get().resources().Load<Template>(path, &err);
    if (!tmpl) {
      Fail(me, "template: " + err);
      return nullptr;
    }
    // The template's root takes this node's own level, hence the minus one: at depth 250 a
    // template 7 objects high reaches 256 and fits, while one of 8 reaches 257 and is refused. The
    // test comes before cloning, so nothing is copied in vain.
    if (depth - 1 + tmpl->height() > kMaxObjectNesting) {
      Fail(me, tooDeep + " (the template \"" + path + "\" is " + std::to_string(tmpl->height()) +
                   " objects deep)");
      return nullptr;
    }
    std::vector<Component*> copies;
    obj = World::CloneTree(*tmpl->root(), scene_, parent, copies);
    // Without a name in the node, the clone keeps the one it was copied with. An object made from
    // scratch has no such fallback, so there the name is required.
    if (!name.empty()) obj->SetName(name);
  } else {
    if (name.empty()) {
      Fail(me, "an object needs a \"name\"");
      return nullptr;
    }
    obj = scene_.CreateObject(name, parent);
  }

  std::string err;
  if (auto v = node.find("tag"); v != node.end()) {
    if (!v->is_string()) {
      Fail(me, "\"tag\" must be a string");
      return nullptr;
    }
    obj->SetTag(v->get<std::string>());
  }
  if (auto v = node.find("active"); v != node.end()) {
    if (!v->is_boolean()) {
      Fail(me, "\"active\" must be a boolean");
      return nullptr;
    }
    obj->SetActive(v->get<bool>());
  }
  if (auto v = node.find("position"); v != node.end()) {
    Vec3 p = obj->transform().localPosition();
    if (!JsonFieldReader::ReadVec3(*v, p, err)) {
      Fail(me, "position: " + err);
      return nullptr;
    }
    obj->transform().SetLocalPosition(p);
  }
  if (auto v = node.find("rotation"); v != node.end()) {
    Quat q;
    if (!JsonFieldReader::ReadQuat(*v, q, err)) {
      Fail(me, "rotation: " + err);
      return nullptr;
    }
    obj->transform().SetLocalRotation(q);
  }
  if (auto v = node.find("scale"); v != node.end()) {
    Vec3 s = obj->transform().localScale();
    // A single number scales x and y alike and sets z to 1: 2 gives (2, 2, 1). Scaling z takes the
    // vector form.
    if (v->is_number()) {
      float f = 1;
      if (!JsonFieldReader::ReadFloat(*v, f, err)) {
        Fail(me, "scale: " + err);
        return nullptr;
      }
      s = {f, f, 1};
    } else if (!JsonFieldReader::ReadVec3(*v, s, err)) {
      Fail(me, "scale: " + err);
      return nullptr;
    }
    obj->transform().SetLocalScale(s);
  }
  if (auto comps = node.find("components"); comps != node.end()) {
    if (!comps->is_array()) {
      Fail(me, "\"components\" must be an array");
      return nullptr;
    }
    for (std::size_t i = 0; i < comps->size(); ++i)
      if (!ReadComponent(obj, (*comps)[i], me, i)) return nullptr;
  }
  if (auto kids = node.find("children"); kids != node.end()) {
    if (!kids->is_array()) {
      Fail(me, "\"children\" must be an array");
      return nullptr;
    }
    // The children a template gave this object, which child nodes may override.
    const bool fromTemplate = existing || node.contains("template");
    std::vector<GameObject*> own;
    // A copy taken before the loop, because new children are added to obj while it runs. They must
    // not become candidates for later nodes of the same name. For an object not from a template it
    // stays empty, so each child node makes a new object.
    if (fromTemplate) own = obj->children();
    for (std::size_t i = 0; i < kids->size(); ++i) {
      const Json& kid = (*kids)[i];
      GameObject* match = nullptr;
      // If the template has two children called "Ball" and the node lists three, the first two
      // override them in order and the third is created. A node that names its own template skips
      // the search and adds a child.
      if (kid.is_object() && !kid.contains("template"))
        if (auto n = kid.find("name"); n != kid.end() && n->is_string())
          for (GameObject*& o : own)
            if (o && o->name() == n->get<std::string>()) {
              match = o;
              o = nullptr;  // each of the template's children is matched once
              break;
            }
      // A matched child is passed as existing, which makes its own children open to overriding one
      // level further down.
      if (!BuildNode(kid, obj, me, "children[" + std::to_string(i) + "]", depth + 1, match))
        return nullptr;
    }
  }
  return obj;
}

std::string ObjectTreeBuilder::ComponentPlace(std::size_t step, std::size_t index,
                                              const std::string& type) const {
  return Place(step) + " components[" + std::to_string(index) + "]" +
         (type.empty() ? "" : " (" + type + ")");
}

// First pass for one component: finds or creates it, reads its values, lets it check them, and
// queues it for the second pass. A failure leaves the component on the object.
bool ObjectTreeBuilder::ReadComponent(GameObject* obj, const Json& comp, std::size_t step,
                                      std::size_t index) {
  if (!comp.is_object())
    return Fail(ComponentPlace(step, index), "a component must be a JSON object");
  auto t = comp.find("type");
  if (t == comp.end() || !t->is_string())
    return Fail(ComponentPlace(step, index), "a component needs a \"type\" name");
  const std::string type = t->get<std::string>();
  // A node made from a template overrides the fields of a component it already has.
  Component* target = nullptr;
  // The first component with this type name is taken, so a later entry of the same type in one
  // node writes to that component again instead of adding another.
  for (const auto& c : obj->components())
    if (c->TypeName() == type) {
      target = c.get();
      break;
    }
  if (!target) {
    std::unique_ptr<Component> created = registry_.Create(type);
    if (!created)
      return Fail(ComponentPlace(step, index), "unknown component type \"" + type + "\"");
    target = obj->AddComponent(std::move(created));
  }
  // Fields may be left out, in which case the component keeps its default or the template's value,
  // but unknown names are errors.
  JsonFieldReader reader(comp, "", {false, true, JsonFieldReader::Mode::Values, nullptr});
  target->VisitFields(reader);
  reader.CheckUnknown();
  if (!reader.ok()) return Fail(ComponentPlace(step, index, type), reader.error());
  // Runs after the values are in but before references are resolved, so CheckFields cannot count
  // on those from this document.
  if (std::string problem; !target->CheckFields(problem))
    return Fail(ComponentPlace(step, index, type), problem);
  // Stores a pointer into the document, not a copy: the caller's Json must stay alive and
  // unchanged until ResolveRefs has run.
  pending_.push_back({target, &comp, step, index, type});
  return true;
}

bool ObjectTreeBuilder::ResolveRefs() {
  PathResolver resolve = [this](const std::string& path) { return scene_.FindPath(path); };
  for (const Pending& p : pending_) {
    // Visits the same fields again, this time for references. Unknown names were already reported
    // in the first pass, so they are not checked twice.
    JsonFieldReader reader(*p.json, "", {false, false, JsonFieldReader::Mode::Refs, resolve});
    p.component->VisitFields(reader);
    if (!reader.ok()) return Fail(ComponentPlace(p.step, p.index, p.type), reader.error());
  }
  // Drops the pointers into the document, which the caller may free once the build returns
  // successfully.
  pending_.clear();
  return true;
}

}  // namespace engine
