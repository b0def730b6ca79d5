#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/System.h"

// Writes the trace kind "state" at the end of chosen frames and of the last frame:
// where the ball and camera are, the scores, the save record, the mode, the level
// lists and which screens are shown.
class StateTrace final : public engine::System {
 public:
  explicit StateTrace(std::set<std::uint64_t> frames) : frames_(std::move(frames)) {}
  void OnFrameEnd(engine::Engine& engine) override;
  // The state as trace fields (also used by tests and tools).
  static nlohmann::ordered_json Snapshot();

 private:
  std::set<std::uint64_t> frames_;
};
