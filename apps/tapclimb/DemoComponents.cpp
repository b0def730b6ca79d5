/*
 * Drives the demo objects from engine callbacks, frame updates and named operations. Each handler
 * looks up the neighbouring component it needs at that moment and does nothing to it when the
 * object has none, so a scene may leave out the sound, trail or sprite.
 */
#include "apps/tapclimb/DemoComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"

namespace demo {

void DemoBall::Drop() {
  transform().SetPosition(dropFrom);
  // Moving the object alone would leave it the speed and spin of its fall.
  if (auto* body = gameObject()->GetComponent<engine::RigidBody2D>()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  // Cleared after the move, so no streak joins the old place to the new one.
  if (auto* trail = gameObject()->GetComponent<engine::TrailRenderer>()) trail->Clear();
}

void DemoBall::OnCollisionBegin(engine::GameObject&) {
  if (auto* source = gameObject()->GetComponent<engine::AudioSource>()) source->Play();
}

void DemoBall::OnTriggerBegin(engine::GameObject&) {
  // A bright colour of the seeded stream, so a headless demo is the same every run.
  static const engine::Color kColours[] = {{1.0f, 0.42f, 0.42f},
                                           {1.0f, 0.76f, 0.27f},
                                           {0.18f, 0.77f, 0.71f},
                                           {0.56f, 0.49f, 1.0f},
                                           {0.3f, 0.79f, 0.94f}};
  if (auto* sprite = gameObject()->GetComponent<engine::SpriteRenderer>())
    sprite->SetColor(kColours[engine::Engine::Get().random().Range(0, 5)]);
}

void DemoBall::OnUpdate() {
  // A ball that falls below y = -7 starts again from dropFrom.
  if (transform().position().y < -7) Drop();
}

void DemoCounter::Tick() {
  ++count;
  if (auto* text = gameObject()->GetComponent<engine::TextMesh>())
    text->SetText("spins: " + std::to_string(count));
}

void RegisterDemoComponents(engine::ComponentRegistry& registry) {
  registry.Register<DemoBall>();
  registry.Register<DemoCounter>();
}

}  // namespace demo
