/*
 * Reaches a component's transform through its owner, and hands a behaviour's routines to the world
 * its object's scene belongs to.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace engine {

Transform& Component::transform() const {
  return owner_->transform();
}

bool Behaviour::isActiveAndEnabled() const {
  // A behaviour without an object counts as inactive.
  return enabled && IsAlive() && gameObject() && gameObject()->activeInHierarchy();
}

void Behaviour::StartRoutine(Routine routine) {
  World* w = gameObject() ? gameObject()->scene()->world() : nullptr;
  if (!w || !isActiveAndEnabled()) return;  // an inactive behaviour cannot start routines
  w->StartRoutine(this, std::move(routine));
}

void Behaviour::StopAllRoutines() {
  // Unlike starting, stopping needs no active check, so a disabled behaviour can still end its
  // routines.
  if (World* w = gameObject() ? gameObject()->scene()->world() : nullptr) w->StopRoutines(this);
}

}  // namespace engine
