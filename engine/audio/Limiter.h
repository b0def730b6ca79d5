#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

// The last stage of the mix: a fixed gain that leaves headroom, then a
// look-ahead peak limiter that lowers the gain smoothly before a peak arrives,
// so that no sample ever exceeds kCeiling (and none reaches full scale), with
// no clipping and no gain step. The output is the input delayed by kDelay
// frames.
//
// How: for each frame the gain it needs (1, or kCeiling over its peak) goes
// into a minimum over the last kWindow frames, which rises again no faster than
// the release allows, and the gain applied is the mean of that over the last
// kWindow frames. Each of those kWindow minima covers the frame that leaves the
// delay line now, so their mean never exceeds the gain that frame needs; and the
// mean of a window moves in ramps, never steps.
class Limiter {
 public:
  static constexpr float kCeiling = 0.891f;  // -1 dBFS
  static constexpr std::size_t kWindow = 64;
  static constexpr std::size_t kDelay = kWindow - 1;  // 1.3 ms at 48 kHz
  // The gain before the limiter: -2 dB, so that a clip alone, normalised to
  // its own peak, passes untouched and only overlaps are limited.
  static constexpr float kHeadroom = 0.794f;

  // Interleaved stereo, in place.
  void Process(float* interleavedStereo, std::size_t frames);
  // The gain the last frame left with (1 when nothing is limited).
  float gain() const { return static_cast<float>(sum_ / kWindow); }

 private:
  static float Needed(float left, float right);

  std::array<float, 2 * kWindow> delay_{};  // input frames, by ring slot
  std::array<float, kWindow> needed_{};     // each frame's own gain, by ring slot
  std::array<std::uint64_t, kWindow>
      queue_{};  // frames whose gains ascend: the window's minimum first
  std::size_t queueStart_ = 0, queueSize_ = 0;
  std::array<float, kWindow> held_ = Ones();  // the released minimum, by ring slot
  double sum_ = kWindow;                      // the sum of held_
  float lastHeld_ = 1.0f;
  std::uint64_t frame_ = 0;

  static std::array<float, kWindow> Ones() {
    std::array<float, kWindow> a;
    a.fill(1.0f);
    return a;
  }
};

}  // namespace engine
