#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// Runs of the real game on the real content, headless, read back through the trace.
namespace e2e {

std::filesystem::path ReplayFile(const std::string& name);
// The frame count a replay was written for (its "# frames: N" line).
std::uint64_t ReplayFrames(const std::filesystem::path& script);
// A data folder whose save record is the given text (no file when empty).
void SeedSave(const std::filesystem::path& dataDir, const std::string& record);
// The save record text in dataDir/prefs.json ("" when there is none).
std::string SavedRecord(const std::filesystem::path& dataDir);

struct Run {
  testing_support::ProcessResult process;
  std::vector<nlohmann::json> trace;  // every line but the log lines
  // Lines of one kind, optionally with the given name.
  std::vector<nlohmann::json> Kind(const std::string& ev, const std::string& name = {}) const;
  // The last "state" line.
  nlohmann::json LastState() const;
  // The "state" line of a frame (null when none was written).
  nlohmann::json StateAt(std::uint64_t frame) const;
};

// tapclimb --headless --scene MainScene --seed 1 --frames F --input SCRIPT
// --data-dir DATA --trace ... [extra]
Run RunGame(const std::filesystem::path& dataDir, const std::filesystem::path& script,
            std::uint64_t frames, const std::vector<std::string>& extra = {});

}  // namespace e2e
