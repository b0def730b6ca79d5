#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

// String keys and values in prefs.json: one JSON object whose members are the
// keys, each with its string value. Every set is committed at once by writing a
// temporary file, flushing it and renaming it over the old one, so a crash at
// any moment leaves the old or the new file, never a broken one.
class PreferenceStore {
 public:
  using WriteObserver = std::function<void(const std::string& key, const std::string& value)>;

  PreferenceStore() = default;
  // Reads dir/prefs.json. A file that is broken (not JSON, not an object of
  // strings, over 1 MB, or no file at all but a folder, FIFO or device) is kept
  // aside as prefs.json.corrupt (never overwritten: a later one gets a number),
  // reported once, and the store starts empty; members of the wrong type beside
  // good ones are kept aside the same way, with the good ones loaded. A file
  // that exists but cannot be read (permissions, an I/O error) is left in place:
  // the store starts empty and commits nothing, so the file is never replaced.
  void Open(const std::filesystem::path& dir);

  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  std::optional<std::string> GetString(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback) const;
  // Stores and commits; false (with an error logged) when the commit failed, in
  // which case the file on disk keeps its previous contents. False without a
  // word when the file could not be read at Open (that was said then).
  bool SetString(const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& key);

  const std::filesystem::path& file() const { return file_; }
  void SetWriteObserver(WriteObserver o) { observer_ = std::move(o); }

 private:
  bool Commit();
  // Moves or copies the file aside; the name it was kept under, or "" when it could not be.
  std::string KeepAside(const std::string& text, bool copy);

  std::filesystem::path file_;
  bool writable_ = true;
  std::map<std::string, std::string> values_;
  WriteObserver observer_;
};

}  // namespace engine
