#include "apps/tools/author/ObjectWriter.h"

#include <fstream>

#include "engine/platform/AtomicFile.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace author {

namespace {

// Writes the fields a component (or record) visits as JSON values in the form
// the scene reader accepts: vectors and colours as arrays, rotations as
// quaternion objects, enums by name, assets by resource path.
class FieldJsonWriter final : public engine::FieldVisitor {
 public:
  explicit FieldJsonWriter(engine::Json& out) : out_(out) {}

  void Bool(std::string_view n, bool& v) override { Put(n, v); }
  void Int(std::string_view n, std::int32_t& v) override { Put(n, v); }
  void Float(std::string_view n, float& v) override { Put(n, v); }
  void String(std::string_view n, std::string& v) override { Put(n, v); }
  void Vector2(std::string_view n, engine::Vec2& v) override {
    Put(n, engine::Json::array({v.x, v.y}));
  }
  void Vector3(std::string_view n, engine::Vec3& v) override {
    Put(n, engine::Json::array({v.x, v.y, v.z}));
  }
  void Rotation(std::string_view n, engine::Quat& q) override { Put(n, QuatJson(q)); }
  void Colour(std::string_view n, engine::Color& c) override {
    Put(n, engine::Json::array({c.r, c.g, c.b, c.a}));
  }
  void Enum(std::string_view n, std::int32_t& v, const engine::EnumNames* names) override {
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
    FieldJsonWriter inner(rec);
    slot.VisitFields(inner);
    Put(n, std::move(rec));
  }

  static engine::Json QuatJson(const engine::Quat& q) {
    return {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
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

engine::Json ObjectToJson(engine::GameObject& obj, bool world) {
  engine::Json node = engine::Json::object();
  node["name"] = obj.name();
  if (!obj.tag().empty() && obj.tag() != "Untagged") node["tag"] = obj.tag();
  if (!obj.activeSelf()) node["active"] = false;
  engine::Transform& t = obj.transform();
  const engine::Vec3 p = world ? t.position() : t.localPosition();
  const engine::Quat q = world ? t.rotation() : t.localRotation();
  const engine::Vec3 s = t.localScale();
  node["position"] = engine::Json::array({p.x, p.y, p.z});
  node["rotation"] = FieldJsonWriter::QuatJson(q);
  node["scale"] = engine::Json::array({s.x, s.y, s.z});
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

engine::Json ContainerToJson(const std::string& rootName,
                             const std::vector<engine::GameObject*>& objects) {
  engine::Json doc = {{"name", rootName}, {"children", engine::Json::array()}};
  for (engine::GameObject* obj : objects) doc["children"].push_back(ObjectToJson(*obj, true));
  return doc;
}

bool WriteJsonFileAtomically(const std::filesystem::path& file, const engine::Json& doc,
                             std::string& error) {
  return engine::WriteFileAtomically(file, doc.dump(1) + "\n", error);
}

}  // namespace author
