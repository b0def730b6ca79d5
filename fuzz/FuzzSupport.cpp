/*
 * Gives the fuzz targets one process-wide engine, a way to grow a small input into an oversized
 * one, and the abort that reports a broken invariant.
 */
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/GameComponents.h"

namespace fuzzing {

engine::Engine& QuietEngine() {
  static const std::unique_ptr<engine::Engine> instance = [] {
    engine::EngineConfig config;
    config.headless = true;
    config.quietLog = true;
    config.contentRoot = TAPCLIMB_FUZZ_CONTENT;
    auto e = std::make_unique<engine::Engine>(config);
    RegisterGameComponents(e->registry());
    return e;
  }();
  return *instance;
}

std::string Expand(const std::uint8_t* data, std::size_t size, std::size_t maxBytes) {
  // An input shorter than the five header bytes, or without the marker, is returned whole and is
  // not cut at maxBytes.
  if (size < 5 || data[0] != 0xFF) return Text(data, size);
  const std::uint32_t count =
      data[1] | (data[2] << 8) | (data[3] << 16) | (static_cast<std::uint32_t>(data[4]) << 24);
  const std::string piece = Text(data + 5, size - 5);
  std::string out;
  if (piece.empty()) return out;
  out.reserve(std::min<std::size_t>(maxBytes, piece.size() * std::max<std::uint32_t>(count, 1)));
  // A count of 0 acts as 1. With the piece "ab", count 3 and maxBytes 5, the loop builds "ababab"
  // and the resize below leaves "ababa".
  for (std::uint32_t i = 0; i < std::max<std::uint32_t>(count, 1) && out.size() < maxBytes; ++i)
    out += piece;
  if (out.size() > maxBytes) out.resize(maxBytes);
  return out;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzzing
