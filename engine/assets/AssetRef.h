/*
 * Pairs a shared asset pointer with the resource path it came from, so a field can be used as a
 * pointer and also read or reassigned by path through the AssetSlot that Slot() returns. Both
 * halves change together.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {

// A component field that names an asset by resource path.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  explicit AssetRef(std::shared_ptr<T> a) : asset_(std::move(a)) {
    if (asset_) path_ = asset_->path();
  }

  T* get() const { return asset_.get(); }
  T* operator->() const { return asset_.get(); }
  explicit operator bool() const { return asset_ != nullptr; }
  const std::shared_ptr<T>& shared() const { return asset_; }
  const std::string& path() const { return path_; }
  void Set(std::shared_ptr<T> a) {
    asset_ = std::move(a);
    path_ = asset_ ? asset_->path() : std::string{};
  }

  class RefSlot final : public AssetSlot {
   public:
    explicit RefSlot(AssetRef& r) : r_(r) {}
    const std::string& Path() const override { return r_.path_; }
    // A failed load returns before either member is touched, so the old asset and path stay. On
    // success the path is kept as the caller spelled it, while Set takes the asset's own
    // normalized path.
    bool Load(const std::string& path, std::string& error) override {
      auto a = Engine::Get().resources().Load<T>(path, &error);
      if (!a) return false;
      r_.asset_ = std::move(a);
      r_.path_ = path;
      return true;
    }

   private:
    AssetRef& r_;
  };
  RefSlot Slot() { return RefSlot(*this); }

 private:
  std::shared_ptr<T> asset_;
  std::string path_;
};

}  // namespace engine
