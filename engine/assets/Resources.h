#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// Resources by path under the content root: "Prefabs/Levels/Level3" names
// <root>/Prefabs/Levels/Level3<ext> for the asset type's extension. A backslash
// separates like a slash; paths cannot leave the root. Loaded assets are cached.
//
// An asset type T provides:
//   static constexpr std::string_view kExtension;
//   static std::shared_ptr<T> LoadFromFile(const std::filesystem::path&, std::string& error);
class Resources {
 public:
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  // Resources under folder ("Sounds") come from another root's folder of that
  // name: a source tree's preview takes the sounds a build generated.
  void MapFolder(std::string folder, std::filesystem::path root);

  // "Sounds\\" -> "Sounds"; nullopt for a path that would leave the root.
  static std::optional<std::string> Normalize(std::string_view path);
  // Whether Normalize would give the path back unchanged: non-empty parts
  // joined by single slashes, none of them "." or "..".
  static bool IsNormalized(std::string_view path);
  // The file a resource path names for an extension (whether or not it exists).
  std::optional<std::filesystem::path> FileFor(std::string_view path, std::string_view ext) const;

  template <class T>
  std::shared_ptr<T> Load(std::string_view path, std::string* error = nullptr);
  // Every asset of type T in the folder, sorted by file name.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder, std::string* error = nullptr);

  // Forgets cached assets (for tools that watch files change).
  void Evict(std::string_view path);
  void Clear();
  // Changes whenever a cached asset is forgotten or replaced: an asset kept
  // from an earlier Load is still what Load would give while this stays the
  // same (callers that ask often can skip the lookup).
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  std::shared_ptr<void> Cached(std::type_index type, std::string_view key);
  void Store(std::type_index type, std::string_view key, std::shared_ptr<void> asset);
  std::vector<std::filesystem::path> ListFolder(std::string_view folder, std::string_view ext,
                                                std::string& error) const;
  static void Report(const std::string& message, std::string* error);
  // The root a normalized path lives under.
  const std::filesystem::path& RootFor(std::string_view normalized) const;

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::filesystem::path>> mapped_;
  std::mutex mutex_;
  // Looked up by a view of the path: a cached asset costs no copy of its name.
  struct KeyOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.first != b.first) return a.first < b.first;
      return std::string_view(a.second) < std::string_view(b.second);
    }
  };
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyOrder> cache_;
  std::atomic<std::uint64_t> generation_{1};
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path, std::string* error) {
  // A path in its normal form already (the game's own are) is looked up as it is.
  if (IsNormalized(path))
    if (auto hit = Cached(typeid(T), path)) return std::static_pointer_cast<T>(hit);
  auto norm = Normalize(path);
  if (!norm) {
    Report("resource path \"" + std::string(path) + "\" leaves the content folder", error);
    return nullptr;
  }
  if (auto hit = Cached(typeid(T), *norm)) return std::static_pointer_cast<T>(hit);
  const std::filesystem::path file = *FileFor(*norm, T::kExtension);
  std::error_code ec;
  // Anything else of that name (a folder, a FIFO) is for the loader to name.
  if (!std::filesystem::exists(std::filesystem::status(file, ec))) {
    Report(file.string() + ": missing resource \"" + std::string(path) + "\"", error);
    return nullptr;
  }
  std::string err;
  std::shared_ptr<T> asset = T::LoadFromFile(file, err);
  if (!asset) {
    Report(err.rfind(file.string(), 0) == 0 ? err : file.string() + ": " + err, error);
    return nullptr;
  }
  asset->SetIdentity(file.stem().string(), *norm);
  Store(typeid(T), *norm, asset);
  return asset;
}

template <class T>
std::vector<std::shared_ptr<T>> Resources::LoadAll(std::string_view folder, std::string* error) {
  std::vector<std::shared_ptr<T>> out;
  std::string err;
  auto norm = Normalize(folder);
  if (!norm) {
    Report("resource folder \"" + std::string(folder) + "\" leaves the content folder", error);
    return out;
  }
  for (const auto& file : ListFolder(*norm, T::kExtension, err)) {
    const std::string stem = file.stem().string();
    if (auto a = Load<T>(norm->empty() ? stem : *norm + "/" + stem, error)) out.push_back(a);
  }
  if (!err.empty()) Report(err, error);
  return out;
}

}  // namespace engine
