/*
 * Reads recorded climbs and builds engines that replay them under fixed conditions. One text
 * serves two readers: the input parser takes the events, and a line scan takes the frame count and
 * save record. The engine goes through the same configuration and installation as the real game,
 * with overrides before and after, but loads the main scene directly.
 */
#include "apps/tapclimb/Replays.h"

#include <algorithm>
#include <sstream>

#include "apps/tapclimb/Application.h"
#include "engine/platform/BoundedRead.h"

namespace tapclimb {

namespace fs = std::filesystem;

bool LoadReplay(const fs::path& file, Replay& out, std::string& error) {
  out = Replay{};
  out.file = file;
  std::string text;
  if (engine::ReadRegularFile(file, engine::file_kinds::kInputScript, text, error) !=
          engine::ReadOutcome::Read ||
      !engine::InputScript::Parse(text, file.string(), out.script, error))
    return false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The 10 and the 8 below are the lengths of the prefixes: "# frames: 600" leaves "600". If a
    // line is repeated, the last one counts.
    if (line.rfind("# frames: ", 0) == 0) {
      try {
        out.frames = std::stoull(line.substr(10));
      } catch (const std::exception&) {
        error = file.string() + ": the frames line is not a number";
        return false;
      }
    } else if (line.rfind("# save: ", 0) == 0) {
      out.saveRecord = line.substr(8);
    }
  }
  // Zero stands for a missing line, so "# frames: 0" is refused with the same message.
  if (out.frames == 0)
    error = file.string() + ": no \"# frames: N\" line";
  else if (out.saveRecord.empty())
    error = file.string() + ": no \"# save: RECORD\" line";
  return error.empty();
}

std::vector<fs::path> ShippedReplays(const fs::path& contentRoot) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code, a missing folder yields an empty list instead of an exception.
  for (const auto& e : fs::directory_iterator(contentRoot / "Replays", ec))
    if (e.path().extension() == ".input") out.push_back(e.path());
  // Directory order is unspecified; sorting makes the playing order repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::unique_ptr<engine::Engine> MakeReplayEngine(const Options& options, const Replay& replay,
                                                 bool headless, std::string& error) {
  Options o = options;
  o.headless = headless;
  o.dt = 1.0 / 60.0;
  o.seed = 1;
  o.scene = "MainScene";
  o.frames = replay.frames;
  o.trace.clear();
  // Replays were recorded without ads; a full-screen one would take their presses.
  o.adsFill = 0.0;
  engine::EngineConfig config;
  if (!MakeEngineConfig(o, config, error)) return nullptr;
  // Must follow MakeEngineConfig, which fills in the player's default folder when the options name
  // none.
  config.dataDir.clear();
  config.quietLog = true;
  auto eng = std::make_unique<engine::Engine>(config);
  InstallApplication(*eng, o);
  // The save record and script are in place before the scene loads, so code that runs on loading
  // can find them.
  eng->prefs().SetString("Save", replay.saveRecord);
  eng->SetInputScript(replay.script);
  if (!eng->scenes().LoadScene(o.scene, error)) return nullptr;
  return eng;
}

}  // namespace tapclimb
