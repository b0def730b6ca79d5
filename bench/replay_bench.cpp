// The game on its committed replays as a player gets it (bench/Player.h): the
// cost of each headless frame, the memory a replay needs (in a process of its
// own), and the drawing of the busiest moment against a floor that draws the
// same pixels and nothing else.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/OwnProcess.h"
#include "bench/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftwareRaster.h"
#include "engine/ui/UISystem.h"
#include "game/core/StateTrace.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double Quantile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// What an untimed run of a replay left behind after each frame.
struct FrameFacts {
  std::size_t lets = 0;     // live obstacles
  std::size_t pending = 0;  // obstacle records still to come
  bool climbing = false;    // a run was on when the frame began
};

std::vector<FrameFacts> Survey(const bench::Replay& r) {
  std::vector<FrameFacts> out;
  bench::Player p(r);
  if (!p.ok()) return out;
  while (p.frames() < r.frames) {
    FrameFacts f;
    f.climbing = bench::Player::Climbing();
    const bool going = p.Frame();
    const auto s = StateTrace::Snapshot();
    if (s.contains("lets")) f.lets = s["lets"].get<std::size_t>();
    if (s.contains("pending")) f.pending = s["pending"].get<std::size_t>();
    out.push_back(f);
    if (!going) break;
  }
  return out;
}

// Frames that load a level chunk during a climb: the records still to come
// grew (the loads of the menu and of the level-complete screen are left out).
std::vector<std::size_t> ChunkLoads(const std::vector<FrameFacts>& facts) {
  std::vector<std::size_t> out;
  for (std::size_t i = 1; i < facts.size(); ++i)
    if (facts[i].climbing && facts[i].pending > facts[i - 1].pending) out.push_back(i);
  return out;
}

// Every frame of a replay, timed one by one. Counters: the median and 99th
// percentile frame over all iterations, frames per second of the frames
// alone, and each chunk load's frame (its median over the iterations) against
// the median frame.
void Frames(benchmark::State& state, const std::string& name) {
  const bench::Replay r = bench::LoadReplay(name);
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  const std::vector<std::size_t> chunks = ChunkLoads(Survey(r));
  std::vector<double> all;
  std::vector<std::vector<double>> byFrame(r.frames);
  for (auto _ : state) {
    bench::Player p(r);
    if (!p.ok()) {
      state.SkipWithError(p.error().c_str());
      return;
    }
    while (p.frames() < r.frames) {
      // Only the frame is timed, not the bookkeeping of its cost.
      const auto start = Clock::now();
      const bool going = p.Frame();
      const double us = Micros(Clock::now() - start);
      all.push_back(us);
      byFrame[p.frames() - 1].push_back(us);
      if (!going) break;
    }
  }
  double sum = 0;
  for (double us : all) sum += us;
  std::vector<double> medians;
  for (const auto& costs : byFrame)
    if (!costs.empty()) medians.push_back(Quantile(costs, 0.5));
  const double typical = Quantile(medians, 0.5);
  double worstChunk = 0;
  for (std::size_t f : chunks)
    if (f < byFrame.size() && !byFrame[f].empty())
      worstChunk = std::max(worstChunk, Quantile(byFrame[f], 0.5));
  state.counters["frame_p50_us"] = Quantile(all, 0.5);
  state.counters["frame_p99_us"] = Quantile(all, 0.99);
  state.counters["frames_per_s"] = sum > 0 ? static_cast<double>(all.size()) / (sum * 1e-6) : 0;
  state.counters["chunk_loads"] = static_cast<double>(chunks.size());
  state.counters["chunk_worst_over_p50"] = typical > 0 ? worstChunk / typical : 0;
}

void BM_Frames_Level20(benchmark::State& state) {
  Frames(state, "level20.input");
}
BENCHMARK(BM_Frames_Level20)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Frames_Infinity(benchmark::State& state) {
  Frames(state, "infinity-seed1.input");
}
BENCHMARK(BM_Frames_Infinity)->Unit(benchmark::kMillisecond)->MinTime(2);

// --- memory, each replay in a process of its own ----------------------------

double HeapInUseMiB() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The peak resident memory of this process since it started its program
// (VmHWM). getrusage's peak would also count the benchmark process that
// spawned it, whose memory a spawned child shares until its exec: after the
// frame benchmarks had run, that read 23.6 MiB where the replay's own is 14.3.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// The child's side (replay_bench --memory-of NAME): plays the replay and
// prints the peak resident memory and the largest heap in use after the first
// frame (the steady heap), in MiB.
int MemoryChild(const std::string& name) {
  const bench::Replay r = bench::LoadReplay(name);
  double heap = 0;
  {
    bench::Player p(r);
    if (!r.error.empty() || !p.ok()) return 1;
    while (p.frames() < r.frames) {
      const bool going = p.Frame();
      heap = std::max(heap, HeapInUseMiB());
      if (!going) break;
    }
    std::printf("%.3f %.3f\n", PeakResidentMiB(), heap);
  }
  return 0;
}

void Memory(benchmark::State& state, const std::string& name) {
  double rss = 0, heap = 0;
  for (auto _ : state) {
    const std::optional<std::string> out = bench::OutputOfOwnProcess("--memory-of", name);
    if (!out || std::sscanf(out->c_str(), "%lf %lf", &rss, &heap) != 2) {
      state.SkipWithError(("the memory run of " + name + " failed").c_str());
      return;
    }
  }
  state.counters["peak_rss_MiB"] = rss;
  state.counters["heap_steady_MiB"] = heap;
}

void BM_Memory_Level20(benchmark::State& state) {
  Memory(state, "level20.input");
}
BENCHMARK(BM_Memory_Level20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Memory_Infinity(benchmark::State& state) {
  Memory(state, "infinity-seed1.input");
}
BENCHMARK(BM_Memory_Infinity)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- drawing ------------------------------------------------------------------
// (Not built against an older engine by bench/against-base: its rasteriser
// may lack what the floor draws with.)
#ifndef TAPCLIMB_BENCH_BASE

Uint8 Channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The drawing floor: one captured frame drawn as the offscreen target draws it,
// the same clear, triangles through the engine's span rasteriser and texts as
// blends of coverage masks made once, with nothing else (no walk of the world
// or the UI, no list, no text lookups).
class Floor {
 public:
  Floor(const engine::DrawList& list, engine::ViewRect view, float screenW, float screenH,
        int targetW, int targetH, engine::Fonts& fonts, engine::Color background)
      : view_(view), background_(background) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, targetW, targetH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return;
    const float kx = static_cast<float>(view.width) / screenW;
    const float ky = static_cast<float>(view.height) / screenH;
    auto toTarget = [&](engine::Vec2 p) {
      return SDL_FPoint{static_cast<float>(view.x) + p.x * kx,
                        static_cast<float>(view.y) + (screenH - p.y) * ky};
    };
    for (const auto& v : list.vertices()) {
      const SDL_FPoint p = toTarget(v.position);
      vertices_.push_back({p.x, p.y, Channel(v.color.r), Channel(v.color.g), Channel(v.color.b),
                           Channel(v.color.a)});
    }
    for (const engine::DrawList::Item& item : list.Sorted()) {
      if (item.kind == engine::DrawList::Kind::Triangles) {
        if (steps_.empty() || steps_.back().text) steps_.emplace_back();
        for (std::uint32_t k = 0; k < item.count; ++k)
          steps_.back().indices.push_back(static_cast<int>(list.indices()[item.first + k]));
        continue;
      }
      const engine::DrawList::Text& text = list.texts()[item.first];
      if (text.run.text.empty() || text.run.color.a <= 0) continue;
      const int size =
          std::max(1, static_cast<int>(std::lround(static_cast<float>(text.run.pixelSize) * ky)));
      auto* font = static_cast<TTF_Font*>(fonts.Get(size, text.run.bold));
      SDL_Surface* glyphs =
          font ? TTF_RenderUTF8_Blended(font, text.run.text.c_str(), SDL_Color{255, 255, 255, 255})
               : nullptr;
      if (!glyphs) continue;
      Step step;
      step.text = true;
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(glyphs);
      if (!argb) continue;
      step.width = argb->w;
      step.height = argb->h;
      for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
          step.mask.push_back(static_cast<std::uint8_t>(
              reinterpret_cast<const std::uint32_t*>(
                  static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch)[x] >>
              24));
      SDL_FreeSurface(argb);
      const SDL_FPoint at = toTarget(text.topLeft);
      step.x = static_cast<int>(std::round(at.x));
      step.y = static_cast<int>(std::round(at.y));
      step.color = {Channel(text.run.color.r), Channel(text.run.color.g), Channel(text.run.color.b),
                    Channel(text.run.color.a)};
      steps_.push_back(std::move(step));
    }
  }
  ~Floor() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  bool ok() const { return surface_ != nullptr; }
  std::size_t triangles() const {
    std::size_t n = 0;
    for (const Step& s : steps_) n += s.indices.size() / 3;
    return n;
  }
  std::size_t texts() const {
    return static_cast<std::size_t>(
        std::count_if(steps_.begin(), steps_.end(), [](const Step& s) { return s.text; }));
  }

  void Draw() {
    const engine::RasterTarget target{static_cast<std::uint8_t*>(surface_->pixels), surface_->w,
                                      surface_->h, surface_->pitch};
    const engine::ViewRect& v = view_;
    const int w = surface_->w, h = surface_->h;
    engine::RasterFill(target, {0, 0, v.x, h}, 0, 0, 0, 255);
    engine::RasterFill(target, {v.x + v.width, 0, w, h}, 0, 0, 0, 255);
    engine::RasterFill(target, {v.x, 0, v.x + v.width, v.y}, 0, 0, 0, 255);
    engine::RasterFill(target, {v.x, v.y + v.height, v.x + v.width, h}, 0, 0, 0, 255);
    const engine::RasterRect clip{v.x, v.y, v.x + v.width, v.y + v.height};
    engine::RasterFill(target, clip, Channel(background_.r), Channel(background_.g),
                       Channel(background_.b), 255);
    for (const Step& s : steps_) {
      if (s.text)
        engine::RasterMask(target, clip, s.x, s.y, s.mask.data(), s.width, s.height, s.color.r,
                           s.color.g, s.color.b, s.color.a);
      else
        engine::RasterTriangles(target, clip, vertices_.data(), s.indices.data(), s.indices.size());
    }
  }

  // The first pixel (x, y) where the floor's frame and image differ, or none.
  std::optional<std::pair<int, int>> FirstDifference(const engine::Image& image) const {
    if (image.width != surface_->w || image.height != surface_->h) return std::pair{-1, -1};
    for (int y = 0; y < image.height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface_->pitch;
      const auto* want = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
      if (std::memcmp(row, want, static_cast<std::size_t>(image.width) * 4) == 0) continue;
      for (int x = 0; x < image.width; ++x)
        if (std::memcmp(row + x * 4, want + x * 4, 4) != 0) return std::pair{x, y};
    }
    return std::nullopt;
  }

 private:
  struct Step {
    std::vector<int> indices;  // a batch of triangles, or empty for a text
    bool text = false;
    std::vector<std::uint8_t> mask;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_Color color{};
  };
  engine::ViewRect view_;
  engine::Color background_;
  SDL_Surface* surface_ = nullptr;
  std::vector<engine::RasterVertex> vertices_;
  std::vector<Step> steps_;
};

// The busiest moment of the Infinity replay (the most live obstacles), drawn
// at w x h offscreen by the game (the UI's items, the world's, the
// rasterising of the list) and by the floor, one after the other in each
// iteration. Counters: the median of each and of their ratio.
void BM_Drawing_BusiestInfinityMoment(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bench::Replay r = bench::LoadReplay("infinity-seed1.input");
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  const std::vector<FrameFacts> facts = Survey(r);
  std::size_t busiest = 0;
  for (std::size_t i = 0; i < facts.size(); ++i)
    if (facts[i].lets > facts[busiest].lets) busiest = i;
  bench::PlayerSetup setup;
  setup.width = w;
  setup.height = h;
  bench::Player p(r, std::move(setup));
  if (!p.ok()) {
    state.SkipWithError(p.error().c_str());
    return;
  }
  while (p.frames() <= busiest && p.Frame()) {
  }
  engine::Engine& eng = p.engine();
  auto* render = eng.FindSystem<engine::RenderSystem>();
  auto* ui = eng.FindSystem<engine::UISystem>();
  if (!render || !ui) {
    state.SkipWithError("no render or UI system");
    return;
  }
  auto game = [&] {
    ui->OnRender(eng);
    render->RenderFrame(eng);
  };
  game();  // the target, the fonts and the text textures
  ui->OnRender(eng);
  const engine::DrawList list = render->CaptureFrame();
  const engine::Camera* camera = engine::Camera::Main();
  Floor floor(list, render->viewRect(), static_cast<float>(eng.input().screenWidth()),
              static_cast<float>(eng.input().screenHeight()), w, h, render->fonts(),
              camera ? camera->backgroundColor : engine::Color::Black());
  if (!floor.ok()) {
    state.SkipWithError("no surface for the floor");
    return;
  }
  game();
  floor.Draw();
  if (const auto at = floor.FirstDifference(render->ReadPixels())) {
    state.SkipWithError(("the floor's pixels differ from the game's at (" +
                         std::to_string(at->first) + ", " + std::to_string(at->second) + ")")
                            .c_str());
    return;
  }
  std::vector<double> games, floors, ratios;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    game();
    const auto t1 = Clock::now();
    floor.Draw();
    const auto t2 = Clock::now();
    games.push_back(Micros(t1 - t0));
    floors.push_back(Micros(t2 - t1));
    ratios.push_back(games.back() / floors.back());
  }
  state.counters["game_ms"] = Quantile(games, 0.5) / 1000;
  state.counters["floor_ms"] = Quantile(floors, 0.5) / 1000;
  state.counters["game_over_floor"] = Quantile(ratios, 0.5);
  state.counters["frame"] = static_cast<double>(busiest);
  state.counters["obstacles"] = static_cast<double>(facts[busiest].lets);
  state.counters["triangles"] = static_cast<double>(floor.triangles());
  state.counters["texts"] = static_cast<double>(floor.texts());
}
BENCHMARK(BM_Drawing_BusiestInfinityMoment)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

#endif  // TAPCLIMB_BENCH_BASE

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--memory-of") return MemoryChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
