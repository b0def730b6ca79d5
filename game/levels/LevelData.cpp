#include "game/levels/LevelData.h"

#include <algorithm>

namespace {

// A stable sort that needs no memory of its own. The lists are sorted already
// but for a level just appended, so each record moves past few others; and a
// stable sort has one result, whichever way it is done.
template <class T>
void StableByHeight(std::vector<T>& list) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (!(list[i].pos.y < list[i - 1].pos.y)) continue;
    T moving = std::move(list[i]);
    std::size_t j = i;
    for (; j > 0 && moving.pos.y < list[j - 1].pos.y; --j) list[j] = std::move(list[j - 1]);
    list[j] = std::move(moving);
  }
}

}  // namespace

void SortByHeight(std::vector<LetData>& list) {
  StableByHeight(list);
}

void SortByHeight(std::vector<DataMovement>& list) {
  StableByHeight(list);
}
