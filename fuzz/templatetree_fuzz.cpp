// A small tree of template files from one input: the input is cut at lines
// "---" into up to six documents, written as Prefabs/Fuzz/T0.json to T5.json
// beside the game's real templates, and T0 is loaded. The documents may use
// one another ("template": "Prefabs/Fuzz/T3") and the real ones, so cycles,
// diamonds, deep trees and broken references are all one mutation away. Any
// input is built or refused with a message naming a file; nothing crashes,
// hangs or runs out of memory (up to past the 16 MB limit, see Expand).

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Template.h"
#include "engine/platform/BoundedRead.h"
#include "engine/scene/SceneFile.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxDocuments = 6;

// A content folder whose Prefabs hold the fuzzed templates in Fuzz/ and links
// to the real ones; everything else links to the real content.
const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path real = fuzzing::QuietEngine().resources().root();
    fs::path r = fs::temp_directory_path() / ("tapclimb-fuzz-tree-" + std::to_string(getpid()));
    fs::remove_all(r);
    fs::create_directories(r / "Prefabs" / "Fuzz");
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "Prefabs") fs::create_symlink(e.path(), r / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "Prefabs"))
      fs::create_symlink(e.path(), r / "Prefabs" / e.path().filename());
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Engine& eng = fuzzing::QuietEngine();
  const fs::path& root = Root();
  const std::string text =
      fuzzing::Expand(data, size, engine::file_kinds::kTemplate.maxBytes + 4096);
  const fs::path folder = root / "Prefabs" / "Fuzz";
  for (int i = 0; i < kMaxDocuments; ++i) fs::remove(folder / ("T" + std::to_string(i) + ".json"));
  std::size_t at = 0;
  for (int i = 0; i < kMaxDocuments && at <= text.size(); ++i) {
    const std::size_t cut = text.find("\n---\n", at);
    const std::size_t end = cut == std::string::npos ? text.size() : cut;
    std::ofstream(folder / ("T" + std::to_string(i) + ".json"), std::ios::binary)
        << text.substr(at, end - at);
    if (cut == std::string::npos) break;
    at = cut + 5;
  }

  const fs::path realRoot = eng.resources().root();
  eng.resources().SetRoot(root);
  eng.resources().Clear();
  std::string error;
  const auto tmpl = eng.resources().Load<engine::Template>("Prefabs/Fuzz/T0", &error);
  eng.resources().Clear();
  eng.resources().SetRoot(realRoot);
  if (tmpl) {
    if (tmpl->height() > engine::ObjectTreeBuilder::kMaxObjectNesting)
      fuzzing::Fail("a template deeper than the nesting limit was built");
    return 0;
  }
  if (error.find(root.string()) == std::string::npos)
    fuzzing::Fail("template error does not name a file: " + error);
  return 0;
}
