#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// Named operations a component offers to the scene: buttons and animation events
// call them by name ("Type.Name", or just "Name").
class OperationList {
 public:
  void Add(std::string_view name, std::function<void()> fn) {
    entries_.push_back({std::string(name), std::move(fn)});
  }
  const std::function<void()>* Find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e.fn;
    return nullptr;
  }

 private:
  struct Entry {
    std::string name;
    std::function<void()> fn;
  };
  std::vector<Entry> entries_;
};

// Calls operation on the first component of obj that offers it. "Type.Name"
// looks only at components of that type. False, with error set, when none does.
bool CallOperation(GameObject& obj, std::string_view operation, std::string* error = nullptr);
// Whether some component of obj offers the operation (for content validation).
bool HasOperation(const GameObject& obj, std::string_view operation);

}  // namespace engine
