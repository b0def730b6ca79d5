#include "game/levels/Movement.h"

void Movement::Launch() {}
void Movement::OnStart() {}
void Movement::OnUpdate() {}
