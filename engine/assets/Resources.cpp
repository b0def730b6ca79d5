/*
 * Turns resource paths into files and keeps loaded assets in a cache keyed by type and normalized
 * path. The Load templates look in Cached first, and on a miss use FileFor, run the loader and
 * Store the result. The mutex covers the cache but not the roots, and it isn't held while a loader
 * runs, so a loader can load further assets.
 */
#include "engine/assets/Resources.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> Resources::Normalize(std::string_view path) {
  std::string out;
  std::string part;
  // Ends the current part: empty and "." parts vanish, so "A//./B\\" becomes "A/B".
  auto flush = [&]() -> bool {
    if (part.empty() || part == ".") {
      part.clear();
      return true;
    }
    // Refused wherever it stands, so "A/../B" fails too, although it would stay inside the root.
    if (part == "..") return false;
    if (!out.empty()) out += '/';
    out += part;
    part.clear();
    return true;
  };
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!flush()) return std::nullopt;
    } else {
      part += c;
    }
  }
  if (!flush()) return std::nullopt;
  return out;
}

bool Resources::IsNormalized(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    // find gives npos for the last part; min turns that into the path's end, which line of search
    // then stops the loop.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos)
      return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

void Resources::MapFolder(std::string folder, std::filesystem::path root) {
  if (auto norm = Normalize(folder)) mapped_.emplace_back(*norm, std::move(root));
}

const fs::path& Resources::RootFor(std::string_view normalized) const {
  // The first matching mapping wins. The folder must end at a part boundary: "Sounds" covers
  // "Sounds/Hit" but not "SoundsOld/Hit".
  for (const auto& [folder, root] : mapped_)
    if (normalized.starts_with(folder) &&
        (normalized.size() == folder.size() || normalized[folder.size()] == '/'))
      return root;
  return root_;
}

std::optional<fs::path> Resources::FileFor(std::string_view path, std::string_view ext) const {
  auto norm = Normalize(path);
  if (!norm) return std::nullopt;
  fs::path p = RootFor(*norm) / *norm;
  // Appends to the file name, so a dot in it survives: "v1.2" gives "v1.2.json".
  p += std::string(ext);
  return p;
}

std::shared_ptr<void> Resources::Cached(std::type_index type, std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(std::pair<std::type_index, std::string_view>(type, key));
  return it == cache_.end() ? nullptr : it->second;
}

void Resources::Store(std::type_index type, std::string_view key, std::shared_ptr<void> asset) {
  std::lock_guard lock(mutex_);
  // try_emplace leaves asset alone when the key is there already.
  auto [it, added] = cache_.try_emplace({type, std::string(key)}, std::move(asset));
  // Two threads that miss together both load and store; the later asset replaces the earlier. Only
  // a replacement moves the generation, since a first store makes no kept asset stale.
  if (!added) {
    it->second = std::move(asset);
    generation_.fetch_add(1, std::memory_order_acq_rel);
  }
}

void Resources::Evict(std::string_view path) {
  auto norm = Normalize(path);
  if (!norm) return;
  std::lock_guard lock(mutex_);
  // Compares the path alone, dropping the assets of every type stored under it.
  std::erase_if(cache_, [&](const auto& kv) { return kv.first.second == *norm; });
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

void Resources::Clear() {
  std::lock_guard lock(mutex_);
  cache_.clear();
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<fs::path> Resources::ListFolder(std::string_view folder, std::string_view ext,
                                            std::string& error) const {
  std::vector<fs::path> files;
  const fs::path dir = RootFor(folder) / std::string(folder);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = dir.string() + ": missing resource folder \"" + std::string(folder) + "\"";
    return files;
  }
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ext) files.push_back(entry.path());
  // Directory order is unspecified; sorting makes LoadAll's order repeatable.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

void Resources::Report(const std::string& message, std::string* error) {
  if (error)
    *error = message;
  else
    Log::Error(message);
}

}  // namespace engine
