// The preference file: any prefs.json is read or kept aside (the store then
// starts empty), and what was read commits and reads back the same.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tapclimb-fuzz-prefs-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void Clear(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietEngine();
  const fs::path& dir = Dir();
  Clear(dir);
  std::ofstream(dir / "prefs.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::PreferenceStore store;
  store.Open(dir);
  if (!fs::exists(dir / "prefs.json")) {
    // Kept aside: byte for byte, and the store is empty.
    std::ifstream in(dir / "prefs.json.corrupt", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (kept != fuzzing::Text(data, size)) fuzzing::Fail("a bad file was not kept aside unchanged");
    if (store.HasKey("Save")) fuzzing::Fail("a bad file left values behind");
    return 0;
  }
  // A readable file: a commit rewrites it and a new store reads the same values.
  if (!store.SetString("fuzz", "value")) fuzzing::Fail("commit failed");
  engine::PreferenceStore again;
  again.Open(dir);
  if (fs::exists(dir / "prefs.json.corrupt")) fuzzing::Fail("a committed file does not read back");
  if (again.GetString("fuzz") != std::optional<std::string>("value"))
    fuzzing::Fail("a committed value is lost");
  return 0;
}
