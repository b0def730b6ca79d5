#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/core/ReportOnce.h"
#include "game/levels/LevelData.h"

namespace engine {
class Template;
}

namespace levels_detail {

// "Prefabs/Levels/Level" + n.
std::string LevelTemplatePath(std::int32_t levelNumber);

// Copy of direct child number index of level template levelNum, made a child of
// parent keeping its world placement. Null with error set when the template or
// the child is missing. prepared, when given, is that template as loaded
// already (no lookup).
engine::GameObject* InstantiateLevelChild(std::int32_t levelNum, std::int32_t index,
                                          engine::GameObject* parent, std::string& error,
                                          const engine::Template* prepared = nullptr);

// Applies one level-text record to an obstacle object: world placement, animation
// controller, parent (keeping the world placement) and the colour of its parts.
// False with error set when the object lacks an animator or a part lacks a
// sprite renderer (the steps before that point stay done).
bool ApplyLetData(engine::GameObject* obj, const LetData& data, engine::GameObject* parent,
                  const char* caller, std::string& error);

}  // namespace levels_detail
