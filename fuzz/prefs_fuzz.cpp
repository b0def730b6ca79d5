// The preference file: any prefs.json, up to past its 1 MB limit, is read, or
// kept aside byte for byte (the store then starts empty, or with the good
// entries of a file whose other entries are of the wrong type), and what was
// read commits and reads back the same.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/BoundedRead.h"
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

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietEngine();
  const fs::path& dir = Dir();
  Clear(dir);
  const std::string file =
      fuzzing::Expand(data, size, engine::file_kinds::kPreferences.maxBytes + 4096);
  std::ofstream(dir / "prefs.json", std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  engine::PreferenceStore store;
  store.Open(dir);
  const bool keptAside = fs::exists(dir / "prefs.json.corrupt");
  if (keptAside && Read(dir / "prefs.json.corrupt") != file)
    fuzzing::Fail("a bad file was not kept aside unchanged");
  if (!fs::exists(dir / "prefs.json")) {
    if (!keptAside) fuzzing::Fail("a file vanished without being kept aside");
    if (store.HasKey("Save")) fuzzing::Fail("a bad file left values behind");
    return 0;
  }
  if (keptAside) {
    // Bad entries beside good ones: the rewritten file holds the good ones.
    engine::PreferenceStore rewritten;
    rewritten.Open(dir);
    if (fs::exists(dir / "prefs.json.corrupt.1")) fuzzing::Fail("the rewritten file is not clean");
    if (rewritten.GetString("Save") != store.GetString("Save"))
      fuzzing::Fail("the good entries were not kept");
    Clear(dir);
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
