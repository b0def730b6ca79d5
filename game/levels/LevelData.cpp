#include "game/levels/LevelData.h"

#include <algorithm>

void SortByHeight(std::vector<LetData>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const LetData& a, const LetData& b) { return a.pos.y < b.pos.y; });
}

void SortByHeight(std::vector<DataMovement>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const DataMovement& a, const DataMovement& b) { return a.pos.y < b.pos.y; });
}
