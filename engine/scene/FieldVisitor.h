#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Component;

// Names of an enumeration's values, for scene files that spell enums by name.
struct EnumNames {
  std::vector<std::pair<std::int32_t, std::string_view>> entries;
};

// A reference field seen through its type: lets one visitor resolve, copy and
// remap handles to objects or components of any type.
class RefSlot {
 public:
  virtual ~RefSlot() = default;
  virtual bool IsObjectRef() const = 0;
  virtual Object* Get() const = 0;
  // Points the field at target; false when target has the wrong type.
  virtual bool Set(Object* target) = 0;
  // For component references: the first component of the field's type on obj.
  virtual Component* FindOn(GameObject& obj) const = 0;
  virtual std::string_view TypeName() const = 0;
};

// An asset field (clip, controller, shape, font) named by its resource path.
class AssetSlot {
 public:
  virtual ~AssetSlot() = default;
  virtual const std::string& Path() const = 0;
  // Loads the asset at path; on failure returns false and sets error.
  virtual bool Load(const std::string& path, std::string& error) = 0;
};

class FieldVisitor;

class ListSlot {
 public:
  virtual ~ListSlot() = default;
  virtual std::size_t Size() const = 0;
  virtual void Resize(std::size_t n) = 0;
  virtual void VisitElement(std::size_t i, FieldVisitor& v) = 0;
};

class RecordSlot {
 public:
  virtual ~RecordSlot() = default;
  virtual void VisitFields(FieldVisitor& v) = 0;
};

// One field list per component type, walked by scene loading, template copies and
// JSON records alike. Every hook does nothing by default, so a visitor overrides
// only the kinds of field it cares about.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Bool(std::string_view, bool&) {}
  virtual void Int(std::string_view, std::int32_t&) {}
  virtual void Float(std::string_view, float&) {}
  virtual void String(std::string_view, std::string&) {}
  virtual void Vector2(std::string_view, Vec2&) {}
  virtual void Vector3(std::string_view, Vec3&) {}
  virtual void Rotation(std::string_view, Quat&) {}
  virtual void Colour(std::string_view, Color&) {}
  virtual void Enum(std::string_view, std::int32_t&, const EnumNames*) {}
  virtual void Ref(std::string_view, RefSlot&) {}
  virtual void Asset(std::string_view, AssetSlot&) {}
  virtual void List(std::string_view, ListSlot&) {}
  virtual void Record(std::string_view, RecordSlot&) {}
};

template <class T>
concept VisitableRecord = requires(T& t, FieldVisitor& v) {
  t.VisitFields(v);
};

// Declares an enum's names for scene files: specialise to return a table.
template <class E>
const EnumNames* EnumNamesOf() {
  return nullptr;
}

template <class T>
class HandleSlot final : public RefSlot {
 public:
  explicit HandleSlot(Handle<T>& h) : h_(h) {}
  bool IsObjectRef() const override { return std::is_same_v<T, GameObject>; }
  Object* Get() const override { return h_.get(); }
  bool Set(Object* target) override {
    if (!target) {
      h_ = nullptr;
      return true;
    }
    T* typed = dynamic_cast<T*>(target);
    if (!typed) return false;
    h_ = typed;
    return true;
  }
  Component* FindOn(GameObject& obj) const override;
  std::string_view TypeName() const override;

 private:
  Handle<T>& h_;
};

template <class T>
void Visit(FieldVisitor& v, std::string_view name, T& value);

template <class T>
class VectorSlot final : public ListSlot {
 public:
  explicit VectorSlot(std::vector<T>& vec) : vec_(vec) {}
  std::size_t Size() const override { return vec_.size(); }
  void Resize(std::size_t n) override { vec_.resize(n); }
  void VisitElement(std::size_t i, FieldVisitor& v) override {
    Visit(v, std::string_view{}, vec_[i]);
  }

 private:
  std::vector<T>& vec_;
};

template <class T>
class RecordRef final : public RecordSlot {
 public:
  explicit RecordRef(T& r) : r_(r) {}
  void VisitFields(FieldVisitor& v) override { r_.VisitFields(v); }

 private:
  T& r_;
};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Asset references provide AssetSlot through a member function Slot().
template <class T>
concept AssetField = requires(T& t) {
  t.Slot();
};

template <class T>
void Visit(FieldVisitor& v, std::string_view name, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    v.Bool(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) == sizeof(std::int32_t));
    std::int32_t raw = static_cast<std::int32_t>(value);
    v.Enum(name, raw, EnumNamesOf<T>());
    value = static_cast<T>(raw);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    v.Int(name, value);
  } else if constexpr (std::is_same_v<T, float>) {
    v.Float(name, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    v.String(name, value);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    v.Vector2(name, value);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    v.Vector3(name, value);
  } else if constexpr (std::is_same_v<T, Quat>) {
    v.Rotation(name, value);
  } else if constexpr (std::is_same_v<T, Color>) {
    v.Colour(name, value);
  } else if constexpr (IsHandle<T>::value) {
    HandleSlot slot(value);
    v.Ref(name, slot);
  } else if constexpr (IsVector<T>::value) {
    VectorSlot slot(value);
    v.List(name, slot);
  } else if constexpr (AssetField<T>) {
    auto slot = value.Slot();
    v.Asset(name, slot);
  } else if constexpr (VisitableRecord<T>) {
    RecordRef<T> slot(value);
    v.Record(name, slot);
  } else {
    static_assert(sizeof(T) == 0, "no field visitor for this type");
  }
}

}  // namespace engine

// Lists a class's configurable fields, in declaration order: FIELD(name) per field.
#define ENGINE_FIELD(v, member) ::engine::Visit(v, #member, member)
