#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/tapclimb/CommandLine.h"
#include "engine/Engine.h"
#include "engine/input/InputScript.h"

namespace tapclimb {

// A recorded climb: the input script with the frame count and the save
// record it was made for (its "# frames: N" and "# save: TEXT" lines).
struct Replay {
  std::filesystem::path file;
  std::uint64_t frames = 0;
  std::string saveRecord;
  engine::InputScript script;
};

// Reads a replay; false with "FILE: problem".
bool LoadReplay(const std::filesystem::path& file, Replay& out, std::string& error);
// The replays shipped with the content (Replays/*.input), by name.
std::vector<std::filesystem::path> ShippedReplays(const std::filesystem::path& contentRoot);

// An engine set up to play a replay of the main scene: seed 1, 1/60 s frames,
// the replay's save record in a store that lives in memory (a replay never
// touches the player's progress) and no ad filling, drawing the options'
// screenshot frames.
// Null with the reason on failure.
std::unique_ptr<engine::Engine> MakeReplayEngine(const Options& options, const Replay& replay,
                                                 bool headless, std::string& error);

}  // namespace tapclimb
