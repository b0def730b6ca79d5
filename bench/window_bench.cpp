// The game's frame in a window against a plain SDL loop in the same window and
// renderer: the busiest moment of the Infinity replay (bench/Player.h), drawn
// by the game (the UI's items, the world's, the draw list, the present) and by
// the loop (the same triangles, one geometry call per batch, the same texts as
// textures made once, the same clear, the present), vsync off in both. Needs a
// display: run it under xvfb-run. SDL's opengl renderer is asked for (on
// Mesa's llvmpipe under Xvfb), as a player with a graphics driver gets it.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/core/StateTrace.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Uint8 Channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The runner's present after a frame (an older engine presented in the
// render phase itself, bench/against-base).
void Present([[maybe_unused]] engine::Engine& eng) {
#ifndef TAPCLIMB_BENCH_BASE
  eng.PresentFrame();
#endif
}

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// The plain loop: one captured frame, drawn with nothing else.
class WindowFloor {
 public:
  WindowFloor(SDL_Renderer* r, const engine::DrawList& list, engine::ViewRect view, float screenW,
              float screenH, engine::Fonts& fonts, engine::Color background)
      : r_(r) {
    clear_ = {Channel(background.r), Channel(background.g), Channel(background.b), 255};
    const float kx = static_cast<float>(view.width) / screenW;
    const float ky = static_cast<float>(view.height) / screenH;
    auto toTarget = [&](engine::Vec2 p) {
      return SDL_FPoint{static_cast<float>(view.x) + p.x * kx,
                        static_cast<float>(view.y) + (screenH - p.y) * ky};
    };
    for (const auto& v : list.vertices())
      vertices_.push_back(
          {toTarget(v.position),
           {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b), Channel(v.color.a)},
           {0, 0}});
    for (const engine::DrawList::Item& item : list.Sorted()) {
      if (item.kind == engine::DrawList::Kind::Triangles) {
        if (steps_.empty() || steps_.back().texture) steps_.emplace_back();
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
      step.texture = SDL_CreateTextureFromSurface(r_, glyphs);
      SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
      const SDL_FPoint at = toTarget(text.topLeft);
      step.at = {std::round(at.x), std::round(at.y), static_cast<float>(glyphs->w),
                 static_cast<float>(glyphs->h)};
      step.color = {Channel(text.run.color.r), Channel(text.run.color.g), Channel(text.run.color.b),
                    Channel(text.run.color.a)};
      SDL_FreeSurface(glyphs);
      steps_.push_back(std::move(step));
    }
  }
  ~WindowFloor() {
    for (Step& s : steps_)
      if (s.texture) SDL_DestroyTexture(s.texture);
  }
  WindowFloor(const WindowFloor&) = delete;
  WindowFloor& operator=(const WindowFloor&) = delete;

  void Draw() {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(r_);
    for (const Step& s : steps_) {
      if (s.texture) {
        SDL_SetTextureColorMod(s.texture, s.color.r, s.color.g, s.color.b);
        SDL_SetTextureAlphaMod(s.texture, s.color.a);
        SDL_RenderCopyF(r_, s.texture, nullptr, &s.at);
      } else {
        SDL_RenderGeometry(r_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           s.indices.data(), static_cast<int>(s.indices.size()));
      }
    }
  }
  void Present() { SDL_RenderPresent(r_); }

 private:
  struct Step {
    std::vector<int> indices;
    SDL_Texture* texture = nullptr;
    SDL_FRect at{};
    SDL_Color color{};
  };
  SDL_Renderer* r_;
  SDL_Color clear_{};
  std::vector<SDL_Vertex> vertices_;
  std::vector<Step> steps_;
};

// Rounds of 100 game frames then 100 floor frames. Counters: the median frame
// of each (over all rounds) and the median of the rounds' ratios.
void BM_WindowFrame_BusiestInfinityMoment(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const bench::Replay r = bench::LoadReplay("infinity-seed1.input");
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  // The busiest frame, from a headless run.
  std::uint64_t busiest = 0;
  {
    bench::Player p(r);
    std::size_t most = 0;
    while (p.ok() && p.frames() < r.frames && p.Frame()) {
      const auto s = StateTrace::Snapshot();
      if (s.contains("lets") && s["lets"].get<std::size_t>() > most) {
        most = s["lets"].get<std::size_t>();
        busiest = p.frames() - 1;
      }
    }
  }
  bench::PlayerSetup setup;
  setup.headless = false;
  bench::Player p(r, std::move(setup));
  if (!p.ok()) {
    state.SkipWithError(p.error().c_str());
    return;
  }
  engine::Engine& eng = p.engine();
  while (p.frames() <= busiest && p.Frame()) Present(eng);
  auto* render = eng.FindSystem<engine::RenderSystem>();
  auto* ui = eng.FindSystem<engine::UISystem>();
  SDL_Window* window = GameWindow();
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  if (!render || !ui || !renderer) {
    state.SkipWithError("no window renderer (the window path drew without one)");
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  auto game = [&] {
    ui->OnRender(eng);
    render->RenderFrame(eng);
    Present(eng);
  };
  game();
  ui->OnRender(eng);
  const engine::DrawList list = render->CaptureFrame();
  const engine::Camera* camera = engine::Camera::Main();
  WindowFloor floor(renderer, list, render->viewRect(),
                    static_cast<float>(eng.input().screenWidth()),
                    static_cast<float>(eng.input().screenHeight()), render->fonts(),
                    camera ? camera->backgroundColor : engine::Color::Black());
  constexpr int kPerRound = 100;
  std::vector<double> games, floors, ratios;
  for (auto _ : state) {
    std::vector<double> g, f;
    for (int i = 0; i < kPerRound; ++i) {
      const auto t0 = Clock::now();
      game();
      g.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    for (int i = 0; i < kPerRound; ++i) {
      const auto t0 = Clock::now();
      floor.Draw();
      floor.Present();
      f.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    ratios.push_back(Median(g) / Median(f));
    games.insert(games.end(), g.begin(), g.end());
    floors.insert(floors.end(), f.begin(), f.end());
  }
  state.counters["game_ms"] = Median(games) / 1000;
  state.counters["floor_ms"] = Median(floors) / 1000;
  state.counters["game_over_floor"] = Median(ratios);
  state.counters["rounds"] = static_cast<double>(ratios.size());
  state.SetLabel(std::string("renderer ") + info.name);
}
BENCHMARK(BM_WindowFrame_BusiestInfinityMoment)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  // Vsync off in both; SDL's opengl renderer; no sound server under Xvfb.
  ::setenv("SDL_RENDER_VSYNC", "0", 1);
  ::setenv("SDL_RENDER_DRIVER", "opengl", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
