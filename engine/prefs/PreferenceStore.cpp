#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& p) {
  return p.string();
}

// Moves a bad file aside without ever replacing an earlier one.
fs::path KeepAside(const fs::path& file) {
  fs::path target = file;
  target += ".corrupt";
  for (int n = 1; fs::exists(target); ++n) {
    target = file;
    target += ".corrupt." + std::to_string(n);
  }
  std::error_code ec;
  fs::rename(file, target, ec);
  return ec ? fs::path{} : target;
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void PreferenceStore::Open(const fs::path& dir) {
  file_ = dir / "prefs.json";
  values_.clear();
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  std::string problem;
  if (!in && !in.eof()) {
    problem = "cannot be read";
  } else {
    try {
      const auto doc = nlohmann::json::parse(buf.str());
      if (!doc.is_object()) {
        problem = "is not a JSON object";
      } else {
        for (auto it = doc.begin(); it != doc.end() && problem.empty(); ++it) {
          if (!it.value().is_string())
            problem = "member \"" + it.key() + "\" is not a string";
          else
            values_[it.key()] = it.value().get<std::string>();
        }
      }
    } catch (const nlohmann::json::exception& e) {
      problem = std::string("is not valid JSON (") + e.what() + ")";
    }
  }
  if (problem.empty()) return;
  values_.clear();
  const fs::path aside = KeepAside(file_);
  Log::Error(Describe(file_) + ": preference file " + problem + "; kept as " +
             (aside.empty() ? std::string("(could not be moved)") : aside.string()) +
             ", starting with empty preferences");
}

std::optional<std::string> PreferenceStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  return GetString(key).value_or(fallback);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  if (observer_) observer_(key, value);
  return Commit();
}

bool PreferenceStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) == 0) return true;
  return Commit();
}

bool PreferenceStore::Commit() {
  if (file_.empty()) return true;  // a store without a directory lives in memory
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& [k, v] : values_) doc[k] = v;
  const std::string text =
      doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  fs::path tmp = file_;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  const int err = errno;
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), file_.c_str()) == 0;
  if (!ok) {
    Log::Error(Describe(file_) + ": could not save preferences (" +
               std::strerror(err ? err : errno) + "); the previous file is kept");
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dirFd = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace engine
