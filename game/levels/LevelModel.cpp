#include "game/levels/LevelModel.h"

void LevelModel::Initialize() {}
