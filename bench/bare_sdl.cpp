// The bare SDL program the game's start-up and memory are measured against:
// it opens what the game opens for its first frame (the same window and
// renderer, or headless the same offscreen surface and software renderer),
// clears, presents, and says so, with nothing of the game.
//
//   bare_sdl window|headless WIDTH HEIGHT FRAMES
//
// It presents FRAMES frames (the first signalled through the descriptor named
// by TAPCLIMB_FIRST_FRAME_FD, like the game) and exits.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Signal() {
  const char* value = std::getenv("TAPCLIMB_FIRST_FRAME_FD");
  if (!value) return;
  const int fd = std::atoi(value);
  const char byte = 1;
  if (::write(fd, &byte, 1) < 0) {
    // The measuring side went away.
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bare_sdl window|headless WIDTH HEIGHT FRAMES\n");
    return 2;
  }
  const bool window = std::string(argv[1]) == "window";
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), frames = std::atoi(argv[4]);
  SDL_Window* win = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (window) {
    // As the game's window system and renderer open them.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    win = SDL_CreateWindow("tapclimb", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                           SDL_WINDOW_RESIZABLE);
    if (!win) return 1;
    renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  } else {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  }
  if (!renderer) return 1;
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (i == 0) Signal();
  }
  SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (win) SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
