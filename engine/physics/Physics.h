#pragma once

// 2D physics: rigid bodies, colliders and the system that steps them.
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody2D.h"
