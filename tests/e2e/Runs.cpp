/*
 * Prepares a data folder, plays the game headless on it as a separate process and turns the trace
 * it writes into JSON values that tests can query. A save is seeded before the run and read back
 * after it, both through prefs.json in that folder. The queries on a finished run all filter the
 * same in-memory trace, in the order the lines were written.
 */
#include "tests/e2e/Runs.h"

#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

fs::path ReplayFile(const std::string& name) {
  return fs::path(TAPCLIMB_REPLAYS) / name;
}

std::uint64_t ReplayFrames(const fs::path& script) {
  std::ifstream in(script);
  // The prefix is ten characters long, so "# frames: 720" leaves "720". A script that cannot be
  // opened, or has no such line, gives 0.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# frames: ", 0) == 0) return std::stoull(line.substr(10));
  return 0;
}

void SeedSave(const fs::path& dataDir, const std::string& record) {
  fs::create_directories(dataDir);
  if (record.empty()) return;
  // The record goes in as a JSON string, not as a nested object, so its quotes are escaped on
  // writing and SavedRecord gets the same text back.
  nlohmann::json prefs = {{"Save", record}};
  testing_support::WriteFile(dataDir / "prefs.json", prefs.dump() + "\n");
}

std::string SavedRecord(const fs::path& dataDir) {
  std::error_code ec;
  if (!fs::exists(dataDir / "prefs.json", ec)) return {};
  const auto prefs =
      nlohmann::json::parse(testing_support::ReadFile(dataDir / "prefs.json"), nullptr, false);
  // Unparsable text yields a discarded value instead of an exception, and this check turns it into
  // an empty record.
  if (!prefs.is_object() || !prefs.contains("Save")) return {};
  return prefs["Save"].get<std::string>();
}

std::vector<nlohmann::json> Run::Kind(const std::string& ev, const std::string& name) const {
  std::vector<nlohmann::json> out;
  for (const auto& line : trace)
    if (line.value("ev", "") == ev && (name.empty() || line.value("name", "") == name))
      out.push_back(line);
  return out;
}

nlohmann::json Run::LastState() const {
  const auto states = Kind("state");
  return states.empty() ? nlohmann::json() : states.back();
}

nlohmann::json Run::StateAt(std::uint64_t frame) const {
  for (const auto& s : Kind("state"))
    if (s["frame"].get<std::uint64_t>() == frame) return s;
  return nullptr;
}

Run RunGame(const fs::path& dataDir, const fs::path& script, std::uint64_t frames,
            const std::vector<std::string>& extra) {
  Run run;
  // The trace lies beside the data folder, not in it: "x/data" gives "x/data-trace.jsonl". A
  // second run on the same folder uses the same path.
  const fs::path trace = dataDir.parent_path() / (dataDir.filename().string() + "-trace.jsonl");
  std::vector<std::string> args = {
      "--headless",           "--scene",    "MainScene",      "--seed",  "1",           "--frames",
      std::to_string(frames), "--data-dir", dataDir.string(), "--trace", trace.string()};
  if (!script.empty()) {
    args.push_back("--input");
    args.push_back(script.string());
  }
  args.insert(args.end(), extra.begin(), extra.end());
  run.process = testing_support::RunTapclimb(args);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("ev", "") != "log") run.trace.push_back(std::move(j));
  }
  return run;
}

}  // namespace e2e
