#include "engine/platform/DataFolder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void FlushDataFolder() {
#ifdef __EMSCRIPTEN__
  // The page's storage (web/pre.js); absent under node, where files are the host's.
  EM_ASM({
    if (Module.tapclimbFlush) Module.tapclimbFlush();
  });
#endif
}

}  // namespace engine
