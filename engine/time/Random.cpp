/*
 * Draws every number from one 64-bit state that NextU32 advances, so the order and count of calls
 * decide the sequence. Both Range overloads build on it, and Derived hashes a name into the seed
 * of a separate generator.
 */
#include "engine/time/Random.h"

namespace engine {

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask keeps a rotation of 0 from shifting by 32, which is undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::int32_t Random::Range(std::int32_t min, std::int32_t max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  // With span 10 the limit is 4294967290, so the top six values are drawn again.
  std::uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<std::int32_t>(min + static_cast<std::int64_t>(r % span));
}

float Random::Range(float min, float max) {
  const float unit = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
  return min + (max - min) * unit;
}

Random Random::Derived(std::uint64_t seed, std::string_view name) {
  // FNV-1a of the name mixed into the seed.
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : name) {
    // The cast gives the same hash whether char is signed or not.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return Random(seed * 0x9E3779B97F4A7C15ULL ^ h);
}

}  // namespace engine
