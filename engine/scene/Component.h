#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/Object.h"
#include "engine/scene/Operations.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Routine;
class Behaviour;
struct Contact2D;

// A part of a scene object. Engine components override the hooks; game code
// derives from Behaviour.
class Component : public Object {
 public:
  Component() = default;
  // A copy belongs to no object until it is attached.
  Component(const Component& o) : Object(o) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  // Creation order across the world: the order of "all components of a type".
  std::uint64_t sequence() const { return sequence_; }
  // This component as a behaviour, or null (a flag, not a cast).
  Behaviour* AsBehaviour();

  virtual std::string_view TypeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual void VisitFields(FieldVisitor&) {}
  // After its fields are read from a scene or template file: false with what is
  // wrong when they make a component that can never work (a collider without a
  // shape), so the file is refused when it loads rather than failing in play.
  virtual bool CheckFields(std::string& /*error*/) const { return true; }
  // Operations that buttons and animation events may call by name.
  virtual void ListOperations(OperationList&) {}
  // A property an animation track drives ("color": r,g,b,a; "fillAmount": one
  // value). False when this component has no such property.
  virtual bool SetAnimatedProperty(std::string_view /*property*/,
                                   std::span<const float> /*value*/) {
    return false;
  }

 protected:
  friend class GameObject;
  friend class World;
  // Engine hooks, called only for components of live scenes.
  virtual void OnAttached() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnDestroyed() {}

 private:
  friend class Behaviour;
  bool behaviour_ = false;
  GameObject* owner_ = nullptr;
  std::uint64_t sequence_ = 0;
};

// A component with steps: creation (when first active), first frame, every frame,
// contact begin; and timed routines.
class Behaviour : public Component {
 public:
  Behaviour() { behaviour_ = true; }
  Behaviour(const Behaviour& o) : Component(o), enabled(o.enabled) { behaviour_ = true; }

  bool enabled = true;
  bool isActiveAndEnabled() const;

  // Runs the routine at once up to its first wait.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Contacts from the physics step; other is the other collider's own object.
  virtual void OnCollisionBegin(GameObject& /*other*/) {}
  virtual void OnTriggerBegin(GameObject& /*other*/) {}

 protected:
  friend class World;
  virtual void OnCreate() {}
  virtual void OnStart() {}
  // The default does nothing and notes that this behaviour's class has no
  // per-frame step, so the loop stops calling it (an override never calls it).
  virtual void OnUpdate() { noUpdate_ = true; }

 private:
  bool created_ = false;
  bool started_ = false;
  bool noUpdate_ = false;
};

inline Behaviour* Component::AsBehaviour() {
  return behaviour_ ? static_cast<Behaviour*>(this) : nullptr;
}

// Whether a component of this dynamic type is a T. The answer of
// dynamic_cast depends on the dynamic type alone, so each type pays for its
// walk of the class hierarchy once per thread; later asks look it up.
template <class T>
class CastMemo {
 public:
  static bool Is(Component* c) {
    const std::type_info* type = &typeid(*c);
    thread_local Table table;
    const auto key = reinterpret_cast<std::uintptr_t>(type);
    for (std::size_t i = (key >> 4) % kSlots, n = 0; n < kSlots; i = (i + 1) % kSlots, ++n) {
      Slot& s = table.slots[i];
      if (s.type == type) return s.is;
      if (s.type) continue;
      const bool is = dynamic_cast<T*>(c) != nullptr;
      if (table.used < kSlots / 2) {  // kept sparse, so that probes stay short
        s = {type, is};
        ++table.used;
      }
      return is;
    }
    return dynamic_cast<T*>(c) != nullptr;
  }

 private:
  static constexpr std::size_t kSlots = 128;
  struct Slot {
    const std::type_info* type = nullptr;
    bool is = false;
  };
  struct Table {
    Slot slots[kSlots];
    std::size_t used = 0;
  };
};

// The component as a T, or null: what dynamic_cast gives, without its walk of
// the class hierarchy (a final type is matched by its type alone; behaviours
// carry a flag; other types are looked up by their dynamic type).
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_same_v<T, Behaviour>) {
    return c->AsBehaviour();
  } else if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
    // Every component type lives in the one program (static libraries, nothing
    // loaded at run time), so it has one type_info: the address tells, without
    // the comparison of names that a mismatch (most of a search) would cost.
    return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
  } else if constexpr (std::is_base_of_v<Component, T>) {
    return CastMemo<T>::Is(c) ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace engine

// Inside a component class: its type name for scene files and its copy for templates.
#define ENGINE_COMPONENT(Type)                                  \
 public:                                                        \
  static constexpr std::string_view kTypeName = #Type;          \
  std::string_view TypeName() const override {                  \
    return kTypeName;                                           \
  }                                                             \
  std::unique_ptr<::engine::Component> Clone() const override { \
    return std::make_unique<Type>(*this);                       \
  }                                                             \
                                                                \
 private:
