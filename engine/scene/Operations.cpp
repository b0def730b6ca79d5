/*
 * Finds a named operation by asking an object's living components in turn for a fresh list, then
 * either runs it or just reports that it exists. Both public functions share one lookup, and the
 * pointer it returns leads into the caller's own list, which must outlive it.
 */
#include "engine/scene/Operations.h"

#include "engine/scene/GameObject.h"

namespace engine {

namespace {

const std::function<void()>* Lookup(const GameObject& obj, std::string_view operation,
                                    OperationList& scratch) {
  // "Door.Open" splits at the first dot into type "Door" and name "Open"; without a dot, type
  // stays empty and components of every type are considered.
  std::string_view type, name = operation;
  if (auto dot = operation.find('.'); dot != std::string_view::npos) {
    type = operation.substr(0, dot);
    name = operation.substr(dot + 1);
  }
  for (const auto& c : obj.components()) {
    if (!c->IsAlive() || (!type.empty() && c->TypeName() != type)) continue;
    scratch = OperationList();
    c->ListOperations(scratch);
    if (auto* fn = scratch.Find(name)) return fn;
  }
  return nullptr;
}

}  // namespace

bool CallOperation(GameObject& obj, std::string_view operation, std::string* error) {
  OperationList scratch;
  const std::function<void()>* fn = Lookup(obj, operation, scratch);
  if (!fn) {
    if (error)
      *error =
          "object \"" + obj.Path() + "\" offers no operation \"" + std::string(operation) + "\"";
    return false;
  }
  // Copy first: the operation may destroy the component that offered it.
  std::function<void()> call = *fn;
  call();
  return true;
}

bool HasOperation(const GameObject& obj, std::string_view operation) {
  OperationList scratch;
  return Lookup(obj, operation, scratch) != nullptr;
}

}  // namespace engine
