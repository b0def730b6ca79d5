#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/FieldVisitor.h"

namespace Enums {

// One table per enumeration: value to name and back. Resource names ("Prefabs/"
// + kind, clip names) depend on it; a value without a name prints as its number.
template <class E>
struct EnumTable;  // specialised with: static constexpr std::array<std::pair<E, std::string_view>,
                   // N> entries

template <class E>
std::string Name(E value) {
  for (const auto& [v, n] : EnumTable<E>::entries)
    if (v == value) return std::string(n);
  return std::to_string(static_cast<std::int32_t>(value));
}

template <class E>
std::optional<E> Parse(std::string_view name) {
  for (const auto& [v, n] : EnumTable<E>::entries)
    if (n == name) return v;
  return std::nullopt;
}

template <class E>
const engine::EnumNames* SceneNames() {
  static const engine::EnumNames names = [] {
    engine::EnumNames t;
    for (const auto& [v, n] : EnumTable<E>::entries)
      t.entries.emplace_back(static_cast<std::int32_t>(v), n);
    return t;
  }();
  return &names;
}

}  // namespace Enums

// Lets scene files spell the enumeration's values by name.
#define GAME_ENUM_SCENE_NAMES(E)                             \
  template <>                                                \
  inline const engine::EnumNames* engine::EnumNamesOf<E>() { \
    return Enums::SceneNames<E>();                           \
  }
