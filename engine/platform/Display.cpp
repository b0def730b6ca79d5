#include "engine/platform/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace engine {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Whether SDL_VIDEODRIVER (one driver or a comma-separated list) names this one.
bool Asked(const std::string& driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!hint) return false;
  // The hint "X11,Dummy" yields "x11" and "dummy", so Asked("dummy") is true. The caller passes
  // its name in lower case.
  std::stringstream list(Lower(hint));
  for (std::string item; std::getline(list, item, ',');)
    if (item == driver) return true;
  return false;
}

}  // namespace

DisplayProbe::DisplayProbe() {
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!started_) return;
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = Lower(current ? current : "");
  const bool standIn = driver == "offscreen" || driver == "dummy";
  reachable_ = !standIn || Asked(driver);
}

DisplayProbe::~DisplayProbe() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace engine
