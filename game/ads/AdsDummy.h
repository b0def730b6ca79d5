#pragma once

#include <functional>

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/ReportOnce.h"

namespace AdsPlugin {

// Stands in for a full-screen ad without the ads SDK: a black sprite fades in
// over the scene, adShow runs, the sprite fades out again, and adHide runs
// halfway through the fade-out. Fades run on scaled game time. Idle until
// StartDummy.
class AdsDummy : public engine::Behaviour {
  ENGINE_COMPONENT(AdsDummy)
 public:
  AdsDummy() = default;
  // A copy is idle, with the same overlay.
  AdsDummy(const AdsDummy& o) : engine::Behaviour(o), adsDummyImage(o.adsDummyImage) {}

  engine::Handle<engine::SpriteRenderer> adsDummyImage;
  static constexpr float time = 0.5f;  // seconds of one fade
  engine::Color startColor = engine::Color::Clear();
  engine::Color endColor = engine::Color::Black();
  bool go = false;
  float t = 0;
  bool destroy = false;
  std::function<void()> adShow;
  std::function<void()> adHide;
  bool hideAction = false;

  void VisitFields(engine::FieldVisitor& v) override { ENGINE_FIELD(v, adsDummyImage); }

  // Starts (or starts over) from the fade-in with these callbacks. adHide may
  // be empty. Without its overlay the placeholder logs that once and stays idle.
  void StartDummy(std::function<void()> adShow, std::function<void()> adHide);

 protected:
  void OnUpdate() override;

 private:
  ReportOnce report_;
};

}  // namespace AdsPlugin
