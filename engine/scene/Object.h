#pragma once

#include <memory>

namespace engine {

// Base of everything that can be destroyed. Identity (the life token) is never
// copied: a copy made by template instantiation is a new object.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  Object(const Object&) : life_(std::make_shared<char>(0)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  bool IsAlive() const { return life_ != nullptr; }

 protected:
  // Marks the object gone for every handle at once; memory is freed later.
  void MarkDestroyed() { life_.reset(); }

 private:
  template <class T>
  friend class Handle;
  std::shared_ptr<char> life_;
};

// A non-owning reference that reads as empty once its target is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {  // NOLINT: implicit on purpose, like a pointer
    if (target && target->IsAlive()) {
      ptr_ = target;
      life_ = target->life_;
    }
  }
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace engine
