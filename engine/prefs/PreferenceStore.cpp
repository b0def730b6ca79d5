/*
 * Keeps string preferences in memory and mirrors them to a JSON file. Open fills values_ and
 * decides what becomes of a damaged file: left alone, moved away, or copied and rewritten. After
 * that, reads are served from values_ alone, and each change goes through Commit, which writes the
 * whole map again. file_ and writable_ decide whether Commit touches the disk.
 */
#include "engine/prefs/PreferenceStore.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The first names kept aside are listed; the rest are counted.
std::string Members(const std::vector<std::string>& names) {
  constexpr std::size_t kListed = 5;
  std::string out;
  // Seven names give five quoted ones followed by " and 2 more".
  for (std::size_t i = 0; i < names.size() && i < kListed; ++i)
    out += (i ? ", \"" : "\"") + names[i] + "\"";
  if (names.size() > kListed) out += " and " + std::to_string(names.size() - kListed) + " more";
  return out;
}

}  // namespace

// With copy set, text goes into a new file and file_ stays; otherwise file_ itself is renamed,
// which needs no text and so also serves a file that was never read. Returns the path used, or an
// empty string on failure or when all thousand names are taken.
std::string PreferenceStore::KeepAside(const std::string& text, bool copy) {
  for (int n = 0; n < 1000; ++n) {
    fs::path target = file_;
    target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
    std::error_code ec;
    if (copy) {
      bool exists = false;
      std::string error;
      if (WriteNewFile(target, text, exists, error)) return target.string();
      if (!exists) return {};
    } else if (!fs::exists(fs::symlink_status(target, ec))) {
      fs::rename(file_, target, ec);
      return ec ? std::string() : target.string();
    }
  }
  return {};
}

void PreferenceStore::Open(const fs::path& dir) {
  file_ = dir / "prefs.json";
  values_.clear();
  // Set again on each Open, since an earlier one may have turned saving off.
  writable_ = true;
  std::string text, problem;
  switch (ReadRegularFile(file_, file_kinds::kPreferences, text, problem)) {
    case ReadOutcome::Missing:
      return;
    case ReadOutcome::Failed:
      // Nothing says the file is broken: it may hold all the player's progress.
      writable_ = false;
      Log::Error(problem + "; it is left as it is, and progress is not saved while the game runs");
      return;
    // problem stays set, which skips the parsing below and leads straight to moving the file away.
    case ReadOutcome::NotAFile:
    case ReadOutcome::TooLarge:
      break;
    case ReadOutcome::Read:
      // From here an empty problem means that the text is usable so far.
      problem.clear();
      break;
  }
  std::vector<std::string> badMembers;
  if (problem.empty()) {
    nlohmann::json doc;
    JsonSyntaxError error;
    if (!ParseJson(text, doc, error)) {
      problem = file_.string() + ": preference file is not valid JSON (" + error.what + ")";
    } else if (!doc.is_object()) {
      problem = file_.string() + ": preference file is not a JSON object";
    } else {
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.value().is_string())
          values_[it.key()] = it.value().get<std::string>();
        else
          badMembers.push_back(it.key());
      }
      // Bad members with no good one beside them condemn the whole file: {"a": 1} is moved away,
      // {"a": 1, "b": "x"} keeps b, and {} is a valid empty store.
      if (!badMembers.empty() && values_.empty())
        problem = file_.string() + ": preference file member" +
                  (badMembers.size() > 1 ? "s " : " ") + Members(badMembers) +
                  (badMembers.size() > 1 ? " are" : " is") + " not a string";
    }
  }
  if (!problem.empty()) {
    values_.clear();
    const std::string aside = KeepAside(text, false);
    Log::Error(problem + "; kept as " +
               (aside.empty() ? std::string("(could not be moved)") : aside) +
               ", starting with empty preferences");
    // The rename did not pass through Commit, so the flush that follows a write there is made
    // here.
    FlushDataFolder();
    return;
  }
  if (badMembers.empty()) return;
  // The good entries stay; the file as it was is kept for the player to look at,
  // and rewritten without the bad ones so that this happens once.
  const std::string aside = KeepAside(text, true);
  Log::Error(
      file_.string() + ": preference file member" + (badMembers.size() > 1 ? "s " : " ") +
      Members(badMembers) + (badMembers.size() > 1 ? " are" : " is") + " not a string and " +
      (badMembers.size() > 1 ? "are" : "is") + " dropped; the file was " +
      (aside.empty() ? std::string("not kept (it could not be copied)") : "kept as " + aside) +
      ", the other entries are kept");
  // The rewrite drops the bad members from the file, so it is done here only once a copy holds
  // them.
  if (!aside.empty()) Commit();
}

std::optional<std::string> PreferenceStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// The fallback stands in only for an absent key; a stored empty string is returned as it is.
std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  return GetString(key).value_or(fallback);
}

// Memory and the observer are updated before the write, so after a false result GetString still
// returns the new value; only the file lacks it.
bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  if (observer_) observer_(key, value);
  return Commit();
}

bool PreferenceStore::DeleteKey(const std::string& key) {
  // Deleting an absent key counts as success and writes nothing, even when the store is not
  // writable.
  if (values_.erase(key) == 0) return true;
  return Commit();
}

bool PreferenceStore::Commit() {
  if (file_.empty()) return true;  // a store without a directory lives in memory
  if (!writable_) return false;    // the unreadable file stays as it is
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& [k, v] : values_) doc[k] = v;
  // By default dump throws on invalid UTF-8; with replace, the bad bytes become replacement
  // characters in the file, while values_ keeps the original bytes.
  const std::string text =
      doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string error;
  if (!WriteFileAtomically(file_, text, error)) {
    Log::Error(file_.string() + ": could not save preferences (" + error +
               "); the previous file is kept");
    return false;
  }
  FlushDataFolder();
  return true;
}

}  // namespace engine
