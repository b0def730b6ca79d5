#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// A seeded random source (PCG32) with our own conversions, so that draws are the
// same in every build and on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);

  std::uint32_t NextU32();
  // Integer in [min, max); min when the range is empty.
  std::int32_t Range(std::int32_t min, std::int32_t max);
  // Float in [min, max], both ends included.
  float Range(float min, float max);
  // Float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  // A stream of its own for a part with randomness of its own, derived from the
  // seed and a name, so it never disturbs the game's stream.
  static Random Derived(std::uint64_t seed, std::string_view name);

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace engine
