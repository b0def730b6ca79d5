#pragma once

namespace engine {

// Makes the data folder's latest writes last where the platform keeps them
// apart from the file system: in a browser the folder lives in memory and the
// page copies it to its IndexedDB (in the background; one copy at a time, and
// one more after it when writes came meanwhile). Elsewhere a file is durable
// once synced, and this does nothing.
void FlushDataFolder();

}  // namespace engine
