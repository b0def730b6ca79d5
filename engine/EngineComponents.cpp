/*
 * Adds the engine's own component types to a ComponentRegistry, one Register call for each type.
 * Register is a template on the concrete class, so a new component needs both its header included
 * above and a call of its own here; including the header alone does not add it to the registry.
 */
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SmoothMotion.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UI.h"

namespace engine {

// Every component type of the engine that scene files may name.
void RegisterEngineComponents(ComponentRegistry& registry) {
  (void)registry;
  registry.Register<Animator>();
  registry.Register<AudioSource>();
  registry.Register<RigidBody2D>();
  registry.Register<CircleCollider2D>();
  registry.Register<BoxCollider2D>();
  registry.Register<PolygonCollider2D>();
  registry.Register<Canvas>();
  registry.Register<RectTransform>();
  registry.Register<UIText>();
  registry.Register<UIImage>();
  registry.Register<Button>();
  registry.Register<Camera>();
  registry.Register<SpriteRenderer>();
  registry.Register<TrailRenderer>();
  registry.Register<TextMesh>();
  registry.Register<SmoothMotion>();
}

}  // namespace engine
