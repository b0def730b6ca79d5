#include "game/ball/CustomStandaloneInputModule.h"

CustomStandaloneInputModule::PointerData CustomStandaloneInputModule::GetPointerData() const {
  return {};
}
