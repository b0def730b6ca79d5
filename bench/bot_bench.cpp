// A bot session recorded by `tapclimb-solve --bot MINUTES --record FILE`,
// played again from its input script the way the game plays one
// (bench/Player.h), with no planner forking copies beside it: the cost of
// every frame, live objects and components per 100 units of height, what the
// slowest frames of each band were doing, and whether every run reached the
// score it reached under the bot. Resident memory comes from a second replay
// in a process of its own that keeps nothing per frame.
#include <malloc.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/OwnProcess.h"
#include "bench/Player.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/levels/LevelModel.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a frame did, judged from the state before and after it.
enum class Kind {
  ChunkLoad,
  RunStart,
  RunEnd,
  Save,  // the save record written (the end of a run)
  Ads,   // the ads stand-in loads, fails or recreates its views
  Spawn,
  Recycle,
  ScoreUp,
  Climb,
  OutOfRun
};
constexpr std::array<const char*, 10> kKindNames = {
    "chunk_load", "run_start", "run_end",  "save",  "ads",
    "spawn",      "recycle",   "score_up", "climb", "out_of_run"};
constexpr std::size_t kKinds = kKindNames.size();

struct Frame {
  double us = 0;
  Kind kind = Kind::OutOfRun;
  std::uint64_t index = 0;  // the frame column of a script line
  int score = 0;
};

struct Band {
  std::vector<Frame> frames;
  std::size_t maxObjects = 0;
  std::size_t maxComponents = 0;
};

// The same rank as the bot's own table (tapclimb-solve --bot), so that the
// two sit side by side.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKb() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

// The "# runs: S S ..." line: the score each run reached under the bot.
bool ReadRuns(const bench::Replay& r, std::vector<int>& runs, bool& found, std::string& error) {
  std::ifstream in(r.file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# runs:", 0) != 0) continue;
    found = true;
    const char* at = line.data() + 7;
    const char* end = line.data() + line.size();
    while (at < end) {
      if (*at == ' ') {
        ++at;
        continue;
      }
      int score = 0;
      const auto got = std::from_chars(at, end, score);
      if (got.ec != std::errc() || (got.ptr != end && *got.ptr != ' ') || score < 0) {
        error = r.file.string() + ": bad header line \"" + line + "\": expected scores S [S...]";
        return false;
      }
      runs.push_back(score);
      at = got.ptr;
    }
    return true;
  }
  return true;
}

struct Level {
  std::size_t pending = 0;  // obstacle records still to come
  std::size_t lets = 0;     // live obstacles
  int score = 0;
};

Level Look() {
  Level l;
  App* app = App::Instance;
  if (!app || !app->started() || !app->appModel) return l;
  l.score = app->appModel->score;
  if (const LevelModel* m = app->appModel->levelModel) {
    l.pending = m->levelLetsData.size();
    l.lets = m->lets.size();
  }
  return l;
}

Kind KindOf(bool climbingBefore, bool climbingAfter, const Level& before, const Level& after) {
  if (!climbingBefore && climbingAfter) return Kind::RunStart;
  if (climbingBefore && !climbingAfter) return Kind::RunEnd;
  if (!climbingBefore) return Kind::OutOfRun;
  if (after.pending > before.pending) return Kind::ChunkLoad;
  if (after.lets > before.lets) return Kind::Spawn;
  if (after.lets < before.lets) return Kind::Recycle;
  if (after.score > before.score) return Kind::ScoreUp;
  return Kind::Climb;
}

// Frames that wrote the save record or where the ads stand-in acted, from the
// trace of a second, untimed replay (a trace line costs a frame time of its own).
struct Events {
  std::vector<bool> save, ads;
  std::string error;
};

Events Survey(const bench::Replay& r) {
  Events e;
  const bench::fs::path trace = bench::fs::temp_directory_path() /
                                ("tapclimb-bot-bench-" + std::to_string(::getpid()) + ".trace");
  {
    bench::PlayerSetup setup;
    setup.trace = trace.string();
    bench::Player p(r, std::move(setup));
    if (!p.ok()) {
      e.error = p.error();
      return e;
    }
    while (p.frames() < r.frames && p.Frame()) {
    }
  }
  e.save.assign(r.frames, false);
  e.ads.assign(r.frames, false);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("frame") || !j.contains("ev")) continue;
    const auto frame = j["frame"].get<std::uint64_t>();
    if (frame >= r.frames) continue;
    if (j["ev"] == "prefs") e.save[frame] = true;
    if (j["ev"] == "ad") e.ads[frame] = true;
  }
  std::error_code ec;
  bench::fs::remove(trace, ec);
  return e;
}

std::string Scores(const std::vector<int>& runs) {
  std::string s;
  for (int score : runs) s += " " + std::to_string(score);
  return s;
}

// One replay of the session, timed frame by frame.
struct Session {
  std::vector<Band> bands;
  std::vector<int> runs;  // the highest score of each run, as the bot counts them
  std::uint64_t frames = 0;
  double seconds = 0;
  std::string error;
};

Session Play(const bench::Replay& r) {
  Session s;
  const auto t0 = Clock::now();
  bench::Player p(r);
  if (!p.ok()) {
    s.error = p.error();
    return s;
  }
  Level level = Look();
  while (p.frames() < r.frames) {
    const bool climbingBefore = bench::Player::Climbing();
    const auto start = Clock::now();
    const bool going = p.Frame();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // Everything below is outside the timed frame.
    const bool climbingAfter = bench::Player::Climbing();
    const Level now = Look();
    const Kind kind = KindOf(climbingBefore, climbingAfter, level, now);
    level = now;
    if (kind == Kind::RunStart) s.runs.push_back(0);
    if ((climbingBefore || climbingAfter) && !s.runs.empty())
      s.runs.back() = std::max(s.runs.back(), now.score);

    const auto b = static_cast<std::size_t>(std::max(0, now.score) / 100);
    if (s.bands.size() <= b) s.bands.resize(b + 1);
    Band& band = s.bands[b];
    band.frames.push_back({us, kind, p.frames() - 1, now.score});
    std::size_t objects = 0;
    for (const auto& scene : p.engine().world().scenes()) objects += scene->objects().size();
    band.maxObjects = std::max(band.maxObjects, objects);
    band.maxComponents = std::max(band.maxComponents, p.engine().world().components().size());
    if (!going) break;
  }
  s.frames = p.frames();
  s.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return s;
}

// Memory over a replay, from a process that keeps nothing per frame (the timed
// replay's own record of every frame would grow with the session).
struct Memory {
  std::vector<long> bandKb;  // the largest resident memory sampled in each band
  std::vector<long> residentKbPerMinute;
  std::vector<long> heapKbPerMinute;  // in use, from the allocator
  std::string error;
};

// The child's side (bot_bench --memory-of FILE): plays the replay and prints
// its samples as three lines of KiB.
int MemoryChild(const bench::Replay& r) {
  Memory m;
  {
    bench::Player p(r);
    if (!p.ok()) return 1;
    m.bandKb.reserve(1000);
    m.residentKbPerMinute.reserve(r.frames / 3600 + 1);
    m.heapKbPerMinute.reserve(r.frames / 3600 + 1);
    while (p.frames() < r.frames) {
      const bool going = p.Frame();
      if (p.frames() % 600 == 0) {
        const auto b = static_cast<std::size_t>(std::max(0, Look().score) / 100);
        if (m.bandKb.size() <= b) m.bandKb.resize(b + 1);
        m.bandKb[b] = std::max(m.bandKb[b], ResidentKb());
      }
      if (p.frames() % 3600 == 0) {
        m.residentKbPerMinute.push_back(ResidentKb());
        m.heapKbPerMinute.push_back(HeapInUseKb());
      }
      if (!going) break;
    }
  }
  for (const auto* line : {&m.bandKb, &m.residentKbPerMinute, &m.heapKbPerMinute}) {
    for (long kb : *line) std::printf(" %ld", kb);
    std::printf("\n");
  }
  return 0;
}

bool ReadKb(std::istream& in, std::vector<long>& out) {
  std::string line;
  if (!std::getline(in, line)) return false;
  std::istringstream values(line);
  for (long kb = 0; values >> kb;) out.push_back(kb);
  return values.eof();
}

Memory MemoryInOwnProcess(const std::string& file) {
  Memory m;
  const std::optional<std::string> out = bench::OutputOfOwnProcess("--memory-of", file);
  std::istringstream in(out.value_or(""));
  if (!out || !ReadKb(in, m.bandKb) || !ReadKb(in, m.residentKbPerMinute) ||
      !ReadKb(in, m.heapKbPerMinute))
    m.error = "the memory run in a process of its own failed";
  return m;
}

// Frames of no more telling kind that wrote the save record or where the ads
// stand-in acted take that kind.
void MarkEvents(Session& s, const Events& e) {
  for (Band& b : s.bands)
    for (Frame& f : b.frames) {
      if (f.kind == Kind::ChunkLoad || f.kind == Kind::RunStart || f.kind == Kind::RunEnd ||
          f.index >= e.save.size())
        continue;
      if (e.save[f.index])
        f.kind = Kind::Save;
      else if (e.ads[f.index])
        f.kind = Kind::Ads;
    }
}

std::vector<double> Costs(const std::vector<Frame>& frames) {
  std::vector<double> us;
  us.reserve(frames.size());
  for (const Frame& f : frames) us.push_back(f.us);
  return us;
}

void PrintBands(const Session& s, const Memory& m) {
  std::printf("%-10s %8s %11s %11s %8s %11s %9s\n", "height", "frames", "median_us", "p99_us",
              "objects", "components", "rss_MiB");
  for (std::size_t i = 0; i < s.bands.size(); ++i) {
    const Band& b = s.bands[i];
    if (b.frames.empty()) continue;
    const std::vector<double> us = Costs(b.frames);
    std::printf("%4zu-%-5zu %8zu %11.1f %11.1f %8zu %11zu %9.1f\n", i * 100, i * 100 + 99,
                b.frames.size(), Percentile(us, 0.5), Percentile(us, 0.99), b.maxObjects,
                b.maxComponents,
                static_cast<double>(i < m.bandKb.size() ? m.bandKb[i] : 0) / 1024.0);
  }
}

// Which frames make each band's 99th percentile: those at or above it, by kind.
void PrintSlowKinds(const Session& s) {
  std::printf("\nframes at or above each band's p99, by kind:\n%-10s %6s", "height", "slow");
  for (const char* name : kKindNames) std::printf(" %10s", name);
  std::printf("\n");
  for (std::size_t i = 0; i < s.bands.size(); ++i) {
    const Band& b = s.bands[i];
    if (b.frames.empty()) continue;
    const double p99 = Percentile(Costs(b.frames), 0.99);
    std::array<std::size_t, kKinds> count{};
    std::size_t slow = 0;
    for (const Frame& f : b.frames)
      if (f.us >= p99) {
        ++slow;
        ++count[static_cast<std::size_t>(f.kind)];
      }
    std::printf("%4zu-%-5zu %6zu", i * 100, i * 100 + 99, slow);
    for (std::size_t n : count) std::printf(" %10zu", n);
    std::printf("\n");
  }
}

void PrintKinds(const Session& s) {
  std::printf("\nframes by kind, whole session:\n%-10s %8s %11s %11s %11s\n", "kind", "frames",
              "median_us", "p99_us", "max_us");
  std::array<std::vector<double>, kKinds> byKind;
  for (const Band& b : s.bands)
    for (const Frame& f : b.frames) byKind[static_cast<std::size_t>(f.kind)].push_back(f.us);
  for (std::size_t k = 0; k < kKinds; ++k) {
    if (byKind[k].empty()) continue;
    std::printf("%-10s %8zu %11.1f %11.1f %11.1f\n", kKindNames[k], byKind[k].size(),
                Percentile(byKind[k], 0.5), Percentile(byKind[k], 0.99),
                *std::max_element(byKind[k].begin(), byKind[k].end()));
  }
}

// The same frames come out slowest in every replay where their cost is the
// game's own, not the machine's.
void PrintSlowest(const Session& s) {
  std::vector<Frame> all;
  for (const Band& b : s.bands) all.insert(all.end(), b.frames.begin(), b.frames.end());
  const std::size_t shown = std::min<std::size_t>(10, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                    [](const Frame& a, const Frame& b) { return a.us > b.us; });
  std::printf("\nslowest frames:\n%-8s %6s %-10s %9s\n", "frame", "score", "kind", "us");
  for (std::size_t i = 0; i < shown; ++i)
    std::printf("%-8llu %6d %-10s %9.1f\n", static_cast<unsigned long long>(all[i].index),
                all[i].score, kKindNames[static_cast<std::size_t>(all[i].kind)], all[i].us);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Plays a bot session recorded by `tapclimb-solve --bot MINUTES --record FILE` again as "
      "the game plays an input script, with no planner beside it, and reports the cost of its "
      "frames, live objects and memory (from a replay in a process of its own) per 100 units "
      "of height. Exits 1 when a run does not "
      "reach the score it reached under the bot."};
  std::string file;
  cli.add_option("input", file, "the recorded input script")
      ->type_name("FILE")
      ->check(CLI::ExistingFile);
  std::string memoryOf;
  // The memory run's child: not for people.
  cli.add_option("--memory-of", memoryOf)->group("")->check(CLI::ExistingFile);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }

  if (!memoryOf.empty()) return MemoryChild(bench::LoadReplayFile(memoryOf));
  if (file.empty()) {
    std::fprintf(stderr, "bot_bench: give the recorded input script (bot_bench FILE)\n");
    return 2;
  }
  const bench::Replay r = bench::LoadReplayFile(file);
  std::vector<int> botRuns;
  bool runsGiven = false;
  std::string error = r.error;
  if (error.empty()) ReadRuns(r, botRuns, runsGiven, error);
  if (!error.empty()) {
    std::fprintf(stderr, "bot_bench: %s\n", error.c_str());
    return 1;
  }

  // Timed first, so that nothing of the survey is in this process's memory yet.
  Session s = Play(r);
  const Events events = s.error.empty() ? Survey(r) : Events{};
  if (!s.error.empty() || !events.error.empty()) {
    std::fprintf(stderr, "bot_bench: %s: %s\n", file.c_str(),
                 (s.error.empty() ? events.error : s.error).c_str());
    return 1;
  }
  const Memory memory = MemoryInOwnProcess(file);
  if (!memory.error.empty()) {
    std::fprintf(stderr, "bot_bench: %s: %s\n", file.c_str(), memory.error.c_str());
    return 1;
  }
  MarkEvents(s, events);

  std::printf("bot_bench: %s: %llu frames (%.1f minutes of game time) in %.2f s, %zu runs\n",
              file.c_str(), static_cast<unsigned long long>(s.frames),
              static_cast<double>(s.frames) / 3600.0, s.seconds, s.runs.size());
  bool same = true;
  if (s.frames < r.frames) {
    std::printf("replay: the game stopped after %llu of %llu frames\n",
                static_cast<unsigned long long>(s.frames),
                static_cast<unsigned long long>(r.frames));
    same = false;
  }
  if (!runsGiven) {
    std::printf("replay: the file has no runs line, so the runs are not compared; reached:%s\n",
                Scores(s.runs).c_str());
  } else if (s.runs == botRuns) {
    std::printf("replay: every run reached the score it reached under the bot:%s\n",
                Scores(s.runs).c_str());
  } else {
    std::printf("replay: NOT the session the bot played: runs reached%s, under the bot%s\n",
                s.runs.empty() ? " none" : Scores(s.runs).c_str(),
                botRuns.empty() ? " none" : Scores(botRuns).c_str());
    same = false;
  }
  PrintBands(s, memory);
  PrintSlowKinds(s);
  PrintKinds(s);
  PrintSlowest(s);
  std::printf("\nrss_MiB per minute:");
  for (long kb : memory.residentKbPerMinute) std::printf(" %.1f", static_cast<double>(kb) / 1024.0);
  std::printf("\nheap_MiB per minute:");
  for (long kb : memory.heapKbPerMinute) std::printf(" %.1f", static_cast<double>(kb) / 1024.0);
  std::printf("\n");
  return same ? 0 : 1;
}
