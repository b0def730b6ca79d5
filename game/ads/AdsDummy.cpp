/*
 * Runs a placeholder ad as two fades of one overlay sprite. StartDummy resets the state and stores
 * the callbacks. OnUpdate then takes t from 0 to 1 twice, with destroy marking the second pass,
 * the fade-out.
 */
#include "game/ads/AdsDummy.h"

#include <algorithm>
#include <utility>

namespace AdsPlugin {

void AdsDummy::StartDummy(std::function<void()> show, std::function<void()> hide) {
  engine::SpriteRenderer* image = adsDummyImage.get();
  if (!image) {
    report_.Error("AdsDummy: no overlay sprite (adsDummyImage); the placeholder ad does not run");
    return;
  }
  image->gameObject()->SetActive(true);
  startColor = engine::Color::Clear();
  endColor = engine::Color::Black();
  image->SetColor(engine::Color::Clear());
  t = 0;
  go = true;
  destroy = false;
  hideAction = false;
  adShow = std::move(show);
  adHide = std::move(hide);
}

void AdsDummy::OnUpdate() {
  if (!go) return;
  engine::SpriteRenderer* image = adsDummyImage.get();
  if (!image) {
    report_.Error("AdsDummy: the overlay sprite is gone; the placeholder ad stops");
    go = false;
    return;
  }
  // The colour of this frame uses the progress before its advance.
  image->SetColor(engine::Color::Lerp(startColor, endColor, std::clamp(t, 0.0f, 1.0f)));
  // With time at 0.5, a frame of 0.1 s adds 0.2.
  t += engine::Engine::Get().time().deltaTime / time;
  // Tested before the end of the fade, so a frame that takes t from 0.4 to 1.2 still runs adHide
  // before the sprite goes inactive.
  if (t >= 0.5f && destroy && !hideAction) {
    if (adHide) adHide();
    hideAction = true;
  }
  if (t >= 1) {
    if (destroy) {
      image->gameObject()->SetActive(false);
      go = false;
    } else {
      if (adShow) adShow();
      t = 0;
      std::swap(startColor, endColor);
      destroy = true;
    }
  }
}

}  // namespace AdsPlugin
