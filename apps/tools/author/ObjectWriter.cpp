/*
 * Turns live objects into template JSON and writes it to disk, keeping references to templates
 * where they are known. RecordTemplateSources walks a document beside the objects built from it
 * and notes which object came from which template. NodeToJson uses that map: an object with a
 * loadable source becomes the template's path plus what Difference finds, another is written
 * whole. Both ways read fields through FieldJsonWriter, so compared values have the same form.
 * Record and Difference must match children by name in the same way, or references end up on the
 * wrong objects.
 */
#include "apps/tools/author/ObjectWriter.h"

#include <fstream>

#include "engine/Engine.h"
#include "engine/assets/Template.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/text/NumberText.h"

namespace author {

namespace {

// The double that prints as a float's shortest text (1.65, not 1.649999976158142),
// so that written files stay as readable as authored ones and read back to the
// same floats.
double Tidy(float v) {
  double d = v;
  // The parsed value is used only if it converts back to exactly v. Otherwise v is widened as it
  // is, which also covers a NaN, as it is unequal to itself.
  if (!engine::ParseNumber(engine::ShortestText(v), d) || static_cast<float>(d) != v) return v;
  return d;
}

engine::Json Array(engine::Vec3 v) {
  return engine::Json::array({Tidy(v.x), Tidy(v.y), Tidy(v.z)});
}

// Writes the fields a component (or record) visits as JSON values in the form
// the scene reader accepts: vectors and colours as arrays, rotations as
// quaternion objects, enums by name, assets by resource path.
class FieldJsonWriter final : public engine::FieldVisitor {
 public:
  // Keeps a reference, so the JSON value must outlive the writer.
  explicit FieldJsonWriter(engine::Json& out) : out_(out) {}

  void Bool(std::string_view n, bool& v) override { Put(n, v); }
  void Int(std::string_view n, std::int32_t& v) override { Put(n, v); }
  void Float(std::string_view n, float& v) override { Put(n, Tidy(v)); }
  void String(std::string_view n, std::string& v) override { Put(n, v); }
  void Vector2(std::string_view n, engine::Vec2& v) override {
    Put(n, engine::Json::array({Tidy(v.x), Tidy(v.y)}));
  }
  void Vector3(std::string_view n, engine::Vec3& v) override { Put(n, Array(v)); }
  void Rotation(std::string_view n, engine::Quat& q) override { Put(n, QuatJson(q)); }
  void Colour(std::string_view n, engine::Color& c) override {
    Put(n, engine::Json::array({Tidy(c.r), Tidy(c.g), Tidy(c.b), Tidy(c.a)}));
  }
  void Enum(std::string_view n, std::int32_t& v, const engine::EnumNames* names) override {
    // A value without a name in the table, or an enum without a table, is written as its number.
    if (names)
      for (const auto& [value, name] : names->entries)
        if (value == v) return Put(n, std::string(name));
    Put(n, v);
  }
  void Asset(std::string_view n, engine::AssetSlot& slot) override {
    if (!slot.Path().empty()) Put(n, slot.Path());
  }
  void List(std::string_view n, engine::ListSlot& slot) override {
    engine::Json arr = engine::Json::array();
    // List elements have no name, so each is visited by a writer that stores under the empty key
    // of a fresh holder, and the value is then copied into the array: an element 1.5 gives a
    // holder with "" set to 1.5, and 1.5 is appended.
    for (std::size_t i = 0; i < slot.Size(); ++i) {
      engine::Json holder = engine::Json::object();
      FieldJsonWriter element(holder);
      element.inElement_ = true;
      slot.VisitElement(i, element);
      if (holder.contains("")) arr.push_back(holder[""]);
    }
    Put(n, std::move(arr));
  }
  void Record(std::string_view n, engine::RecordSlot& slot) override {
    engine::Json rec = engine::Json::object();
    // inner starts with inElement_ false, so the fields of a record in a list keep their names,
    // while the record itself goes under the element's empty key.
    FieldJsonWriter inner(rec);
    slot.VisitFields(inner);
    Put(n, std::move(rec));
  }

  static engine::Json QuatJson(const engine::Quat& q) {
    return {{"x", Tidy(q.x)}, {"y", Tidy(q.y)}, {"z", Tidy(q.z)}, {"w", Tidy(q.w)}};
  }

 private:
  template <class V>
  void Put(std::string_view n, V&& v) {
    out_[inElement_ ? std::string() : std::string(n)] = std::forward<V>(v);
  }

  engine::Json& out_;
  bool inElement_ = false;
};

}  // namespace

// world applies to obj alone: children are written with local placement, since their parent is in
// the same document. Scale is local in either case.
engine::Json ObjectToJson(engine::GameObject& obj, bool world) {
  engine::Json node = engine::Json::object();
  node["name"] = obj.name();
  if (!obj.tag().empty() && obj.tag() != "Untagged") node["tag"] = obj.tag();
  if (!obj.activeSelf()) node["active"] = false;
  engine::Transform& t = obj.transform();
  const engine::Vec3 p = world ? t.position() : t.localPosition();
  const engine::Quat q = world ? t.rotation() : t.localRotation();
  const engine::Vec3 s = t.localScale();
  // Placement at its defaults is left out: the reader starts from them.
  if (p.x != 0 || p.y != 0 || p.z != 0) node["position"] = Array(p);
  if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 1) node["rotation"] = FieldJsonWriter::QuatJson(q);
  if (s.x != 1 || s.y != 1 || s.z != 1) node["scale"] = Array(s);
  engine::Json comps = engine::Json::array();
  for (const auto& c : obj.components()) {
    if (!c->IsAlive()) continue;
    engine::Json cj = engine::Json::object();
    cj["type"] = std::string(c->TypeName());
    FieldJsonWriter w(cj);
    c->VisitFields(w);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) node["components"] = std::move(comps);
  engine::Json kids = engine::Json::array();
  for (engine::GameObject* child : obj.children()) kids.push_back(ObjectToJson(*child, false));
  if (!kids.empty()) node["children"] = std::move(kids);
  return node;
}

namespace {

engine::Json FieldsOf(engine::Component& c) {
  engine::Json j = engine::Json::object();
  FieldJsonWriter w(j);
  c.VisitFields(w);
  return j;
}

// The n-th component of a type on obj (in component order), or null.
engine::Component* NthOfType(const engine::GameObject& obj, std::string_view type, std::size_t n) {
  // && stops early, so n drops only on a living component of the right type. With types A, B, A
  // and n = 1, the first A lowers n to 0 and the second A is returned.
  for (const auto& c : obj.components())
    if (c->IsAlive() && c->TypeName() == type && n-- == 0) return c.get();
  return nullptr;
}

// What obj changes of base, the object of its template it stands for.
engine::Json Difference(engine::GameObject& obj, const engine::GameObject& base,
                        const TemplateSources& sources, bool world) {
  engine::Json node = engine::Json::object();
  // Written even when equal, because the name ties a child node to the template's child. A result
  // of size 1 therefore means no change, which the recursive caller tests for.
  node["name"] = obj.name();
  if (obj.tag() != base.tag()) node["tag"] = obj.tag();
  if (obj.activeSelf() != base.activeSelf()) node["active"] = obj.activeSelf();
  const engine::Transform& t = obj.transform();
  const engine::Transform& b = base.transform();
  const engine::Vec3 p = world ? t.position() : t.localPosition();
  const engine::Quat q = world ? t.rotation() : t.localRotation();
  const engine::Vec3 bp = b.localPosition(), s = t.localScale(), bs = b.localScale();
  const engine::Quat bq = b.localRotation();
  if (p.x != bp.x || p.y != bp.y || p.z != bp.z) node["position"] = Array(p);
  if (q.x != bq.x || q.y != bq.y || q.z != bq.z || q.w != bq.w)
    node["rotation"] = FieldJsonWriter::QuatJson(q);
  if (s.x != bs.x || s.y != bs.y || s.z != bs.z) node["scale"] = Array(s);

  engine::Json comps = engine::Json::array();
  // Counts the components of each type met so far, so that the second of a type is compared with
  // the template's second and not its first.
  std::map<std::string, std::size_t> seen;
  for (const auto& c : obj.components()) {
    if (!c->IsAlive()) continue;
    const std::string type(c->TypeName());
    engine::Json mine = FieldsOf(*c);
    engine::Component* theirs = NthOfType(base, type, seen[type]++);
    engine::Json out = {{"type", type}};
    if (!theirs) {
      out.update(mine);
    } else {
      const engine::Json given = FieldsOf(*theirs);
      for (auto it = mine.begin(); it != mine.end(); ++it)
        if (!given.contains(it.key()) || given[it.key()] != it.value()) out[it.key()] = it.value();
      if (out.size() == 1) continue;  // nothing but the type: unchanged
    }
    comps.push_back(std::move(out));
  }
  if (!comps.empty()) node["components"] = std::move(comps);

  engine::Json kids = engine::Json::array();
  // The template's children still free to be matched. A matched one is set to null, so two
  // children of the same name pair with different template children, in order.
  std::vector<const engine::GameObject*> own(base.children().begin(), base.children().end());
  for (engine::GameObject* child : obj.children()) {
    const engine::GameObject* match = nullptr;
    // An object with a source of its own is not matched, in step with Record, which treats a node
    // carrying "template" as a new child.
    if (!sources.contains(child))
      for (const engine::GameObject*& o : own)
        if (o && o->name() == child->name()) {
          match = o;
          o = nullptr;
          break;
        }
    if (!match) {
      kids.push_back(NodeToJson(*child, sources, false));
      continue;
    }
    engine::Json diff = Difference(*child, *match, sources, false);
    if (diff.size() > 1) kids.push_back(std::move(diff));  // more than its name
  }
  if (!kids.empty()) node["children"] = std::move(kids);
  return node;
}

}  // namespace

namespace {

// As the tree builder reads node: base is the template's object that obj was
// copied from (null for an object of the document's own).
void Record(const engine::Json& node, const engine::GameObject& obj, const engine::GameObject* base,
            TemplateSources& sources) {
  if (!node.is_object()) return;
  // Declared out here to live for the whole call: base points into the template and is used by the
  // recursion below.
  std::shared_ptr<engine::Template> tmpl;
  if (auto t = node.find("template"); t != node.end() && t->is_string()) {
    sources[&obj] = t->get<std::string>();
    std::string err;
    tmpl = engine::Engine::Get().resources().Load<engine::Template>(t->get<std::string>(), &err);
    // The path stays recorded, but without the template its children cannot be told from those the
    // node adds, so the walk stops.
    if (!tmpl) return;
    base = tmpl->root();
  }
  auto kids = node.find("children");
  if (kids == node.end() || !kids->is_array()) return;
  // The template's children come first; child nodes that name one of them change
  // it, the others follow in order.
  const std::size_t own = base ? std::min(base->childCount(), obj.childCount()) : 0;
  std::vector<bool> matched(own, false);
  std::size_t next = own;
  // With template children A and B and nodes named B and C, the first node matches index 1 and the
  // second takes index 2, the first place after the template's. Without a base, own is 0 and nodes
  // pair with children in order.
  for (const engine::Json& kid : *kids) {
    // childCount() stands for "no match": it is at least own, so the test after the search fails.
    std::size_t at = obj.childCount();
    if (base && kid.is_object() && !kid.contains("template") && kid.contains("name"))
      for (std::size_t i = 0; i < own && at == obj.childCount(); ++i)
        if (!matched[i] && obj.child(i)->name() == kid["name"]) {
          matched[i] = true;
          at = i;
        }
    if (at < own) {
      Record(kid, *obj.child(at), base->child(at), sources);
    } else if (next < obj.childCount()) {
      Record(kid, *obj.child(next++), nullptr, sources);
    }
  }
}

}  // namespace

void RecordTemplateSources(const engine::Json& node, const engine::GameObject& obj,
                           TemplateSources& sources) {
  Record(node, obj, nullptr, sources);
}

engine::Json NodeToJson(engine::GameObject& obj, const TemplateSources& sources, bool world) {
  auto source = sources.find(&obj);
  if (source != sources.end()) {
    std::string err;
    auto tmpl = engine::Engine::Get().resources().Load<engine::Template>(source->second, &err);
    if (tmpl) {
      engine::Json node = engine::Json::object();
      node["name"] = obj.name();
      node["template"] = source->second;
      engine::Json diff = Difference(obj, *tmpl->root(), sources, world);
      diff.erase("name");
      node.update(diff);
      return node;
    }
    // A template that no longer loads: the object is written whole.
  }
  engine::Json node = ObjectToJson(obj, world);
  // Children may be references of their own.
  if (node.contains("children")) {
    // ObjectToJson has written the whole subtree without looking at sources, so the children are
    // written again through NodeToJson, which finds sources further down as well.
    engine::Json kids = engine::Json::array();
    for (engine::GameObject* child : obj.children())
      kids.push_back(NodeToJson(*child, sources, false));
    node["children"] = std::move(kids);
  }
  return node;
}

engine::Json ContainerToJson(const std::string& rootName,
                             const std::vector<engine::GameObject*>& objects,
                             const TemplateSources& sources) {
  // The root is written without a placement, so the objects below it carry their world placement.
  engine::Json doc = {{"name", rootName}, {"children", engine::Json::array()}};
  for (engine::GameObject* obj : objects)
    doc["children"].push_back(NodeToJson(*obj, sources, true));
  return doc;
}

namespace {

// As the authored files are laid out: one member a line, an array of plain
// values (a position, a colour) on one line.
void Dump(const engine::Json& j, int depth, std::string& out) {
  // Indents by one space a level: at depth 0 members get one space and the closing bracket none.
  const std::string pad(static_cast<std::size_t>(depth) + 1, ' ');
  const std::string close(static_cast<std::size_t>(depth), ' ');
  if (j.is_object() && !j.empty()) {
    out += "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      out += first ? "" : ",\n";
      first = false;
      out += pad + engine::Json(it.key()).dump() + ": ";
      Dump(it.value(), depth + 1, out);
    }
    out += "\n" + close + "}";
  } else if (j.is_array() && !j.empty()) {
    bool plain = true;
    // A single object or array among the elements puts each element on its own line: [1, 2] stays
    // on one line, a list of nodes does not.
    for (const auto& e : j) plain = plain && !e.is_structured();
    if (plain) {
      out += "[";
      for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
      out += "]";
      return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < j.size(); ++i) {
      out += (i ? ",\n" : "") + pad;
      Dump(j[i], depth + 1, out);
    }
    out += "\n" + close + "]";
  } else {
    // Takes empty objects and arrays too, which come out as {} and [].
    out += j.dump();
  }
}

}  // namespace

bool WriteJsonFileAtomically(const std::filesystem::path& file, const engine::Json& doc,
                             std::string& error) {
  // The whole text is built in memory first, so the file is not touched until the conversion is
  // done.
  std::string text;
  Dump(doc, 0, text);
  return engine::WriteFileAtomically(file, text + "\n", error);
}

}  // namespace author
