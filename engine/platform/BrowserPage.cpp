#include "engine/platform/BrowserPage.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
bool playerGestured = false;  // sticky, as the browser's own user activation is
}  // namespace

void BrowserPage::NoteGesture() {
  playerGestured = true;
}

void BrowserPage::OnInput(Engine& engine) {
  if (!playerGestured || audioTried_) return;
  audioTried_ = true;
  if (auto* audio = engine.FindSystem<AudioSystem>()) audio->OpenDevice();
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
// Called by the page script from inside its event handlers, so that the audio
// device opens while the browser still counts the player's gesture.
extern "C" EMSCRIPTEN_KEEPALIVE void tapclimb_page_gesture() {
  engine::BrowserPage::NoteGesture();
  engine::Engine* e = engine::Engine::TryGet();
  if (auto* page = e ? e->FindSystem<engine::BrowserPage>() : nullptr) page->OnInput(*e);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tapclimb_page_left() {
  if (engine::Engine* e = engine::Engine::TryGet()) e->Quit(0);
}
#endif
