#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Engine.h"

namespace fuzzing {

// One quiet headless engine for the whole fuzzing process: the loaders log and
// look up components through the engine's entry point. Its content root is the
// game's real content, so scene inputs can name real templates and assets.
engine::Engine& QuietEngine();

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken invariant is a finding: abort so the fuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzzing
