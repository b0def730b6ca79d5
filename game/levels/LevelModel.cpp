/*
 * Empties lets and levelLetsData, rewinds index and reserves room; movementLets keeps its records.
 */
#include "game/levels/LevelModel.h"

void LevelModel::Initialize() {
  lets.clear();
  levelLetsData.clear();
  index = 0;
  lets.reserve(kReservedRecords);
  levelLetsData.reserve(kReservedRecords);
  movementLets.reserve(kReservedRecords);
}
