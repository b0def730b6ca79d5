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

// Oversized inputs, cheaply: an input that starts with the byte 0xFF and a
// 32-bit little-endian count stands for the rest repeated that many times, cut
// at maxBytes (which a target sets just past its reader's limit). Any other
// input stands for itself. So the fuzzer reaches files far over a limit
// without writing them byte by byte.
std::string Expand(const std::uint8_t* data, std::size_t size, std::size_t maxBytes);

// A broken invariant is a finding: abort so the fuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzzing
