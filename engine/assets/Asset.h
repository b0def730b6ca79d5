#pragma once

#include <string>

namespace engine {

// A loaded resource: its name (the file name without extension) and the resource
// path it was loaded by.
class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  void SetIdentity(std::string name, std::string path) {
    name_ = std::move(name);
    path_ = std::move(path);
  }

 private:
  std::string name_;
  std::string path_;
};

}  // namespace engine
