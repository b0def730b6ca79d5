#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The limited gain recovers towards 1 with a time constant of 80 ms at 48 kHz.
constexpr float kRelease = 2.604e-4f;  // 1 - exp(-1 / (0.08 * 48000))
}  // namespace

float Limiter::Needed(float left, float right) {
  const float peak = std::max(std::fabs(left), std::fabs(right));
  return peak > kCeiling ? kCeiling / peak : 1.0f;
}

void Limiter::Process(float* io, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f, ++frame_) {
    const std::size_t slot = frame_ % kWindow;
    const float left = io[2 * f] * kHeadroom, right = io[2 * f + 1] * kHeadroom;
    const float need = Needed(left, right);

    // The smallest need of the last kWindow frames, from an ascending queue.
    if (queueSize_ > 0 && queue_[queueStart_] + kWindow <= frame_) {
      queueStart_ = (queueStart_ + 1) % kWindow;
      --queueSize_;
    }
    while (queueSize_ > 0 &&
           needed_[queue_[(queueStart_ + queueSize_ - 1) % kWindow] % kWindow] >= need)
      --queueSize_;
    needed_[slot] = need;
    queue_[(queueStart_ + queueSize_) % kWindow] = frame_;
    ++queueSize_;
    const float least = needed_[queue_[queueStart_] % kWindow];

    // Released no faster than kRelease, then averaged over the window.
    const float held = std::min(least, lastHeld_ + (1.0f - lastHeld_) * kRelease);
    lastHeld_ = held;
    sum_ += static_cast<double>(held) - held_[slot];
    held_[slot] = held;
    if (slot == kWindow - 1) {
      // Once a window, so that the running sum never drifts.
      sum_ = 0;
      for (float h : held_) sum_ += h;
    }
    const auto gain = static_cast<float>(sum_ / kWindow);

    delay_[2 * slot] = left;
    delay_[2 * slot + 1] = right;
    const std::size_t oldest = (frame_ + 1) % kWindow;
    io[2 * f] = delay_[2 * oldest] * gain;
    io[2 * f + 1] = delay_[2 * oldest + 1] * gain;
  }
}

}  // namespace engine
