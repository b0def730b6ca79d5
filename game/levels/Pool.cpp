#include "game/levels/Pool.h"

void PoolController::Initialize() {}
