/*
 * Looks up the root through a cached handle, without using App::Instance.
 */
#include "game/core/Element.h"

#include "game/core/App.h"

::App* Element::App() {
  if (!app) app = engine::Engine::Get().world().FindObjectOfType<::App>();
  return app.get();
}
