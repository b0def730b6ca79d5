#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/System.h"
#include "engine/scene/GameObject.h"

namespace author {

// Shows one level template in a running game: once the game has started, every
// direct child of "Prefabs/Levels/Level<N>" is copied under the level view, and
// copied again (the old copies removed) whenever the file changes on disk. The
// scene's converter is expected to have showLevel set, so the streamer places
// nothing of its own.
class PreviewSystem final : public engine::System {
 public:
  explicit PreviewSystem(std::int32_t level, double pollSeconds = 0.5)
      : level_(level), pollSeconds_(pollSeconds) {}

  void OnFrameEnd(engine::Engine& engine) override;

  // The copies placed by the latest placement.
  std::vector<engine::GameObject*> placed() const;
  // How many placements have been made (1 after start-up, +1 per change seen).
  int placements() const { return placements_; }

 private:
  bool Place(engine::Engine& engine);
  std::filesystem::file_time_type Stamp(engine::Engine& engine) const;

  std::int32_t level_;
  double pollSeconds_;
  double nextPoll_ = 0;
  bool started_ = false;
  int placements_ = 0;
  std::filesystem::file_time_type stamp_{};
  std::vector<engine::Handle<engine::GameObject>> placed_;
};

}  // namespace author
