// Scene and template documents: any bytes are either rejected with a message
// naming the file or built into a (non-live) object tree.

#include <memory>

#include "engine/assets/Template.h"
#include "engine/scene/SceneFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Engine& eng = fuzzing::QuietEngine();
  const engine::Json doc = engine::Json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;

  {
    engine::Scene scene("Fuzz");
    engine::ObjectTreeBuilder builder(scene, "Fuzz.json", eng.registry());
    if (!builder.BuildScene(doc) && builder.error().rfind("Fuzz.json: ", 0) != 0)
      fuzzing::Fail("scene error does not name the file: " + builder.error());
  }
  std::string error;
  const std::shared_ptr<engine::Template> tmpl =
      engine::Template::FromJson(doc, "Fuzz.json", error);
  if (!tmpl && error.find("Fuzz.json") == std::string::npos)
    fuzzing::Fail("template error does not name the file: " + error);
  return 0;
}
