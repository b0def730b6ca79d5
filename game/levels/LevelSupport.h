#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/levels/LevelData.h"

namespace levels_detail {

// Errors of a per-frame step: each distinct text is logged once per component,
// so a broken scene does not flood the log every frame.
class ReportOnce {
 public:
  ReportOnce() = default;
  ReportOnce(const ReportOnce&) {}
  ReportOnce& operator=(const ReportOnce&) { return *this; }
  void Error(const std::string& text);

 private:
  std::vector<std::string> seen_;
};

// "Prefabs/Levels/Level" + n.
std::string LevelTemplatePath(std::int32_t levelNumber);

// Copy of direct child number index of level template levelNum, made a child of
// parent keeping its world placement. Null with error set when the template or
// the child is missing.
engine::GameObject* InstantiateLevelChild(std::int32_t levelNum, std::int32_t index,
                                          engine::GameObject* parent, std::string& error);

// Applies one level-text record to an obstacle object: world placement, animation
// controller, parent (keeping the world placement) and the colour of its parts.
// False with error set when the object lacks an animator or a part lacks a
// sprite renderer (the steps before that point stay done).
bool ApplyLetData(engine::GameObject* obj, const LetData& data, engine::GameObject* parent,
                  const char* caller, std::string& error);

}  // namespace levels_detail
