// Level text: any bytes are rejected with a reason, or read into records whose
// text form reads back to the same text.

#include "engine/scene/JsonFields.h"
#include "fuzz/FuzzSupport.h"
#include "game/levels/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietEngine();
  Lets lets;
  std::string error;
  if (!engine::FromJsonText(fuzzing::Text(data, size), lets, error)) {
    if (error.empty()) fuzzing::Fail("rejected level text without a reason");
    return 0;
  }
  const std::string text = engine::ToJsonText(lets);
  Lets again;
  if (!engine::FromJsonText(text, again, error))
    fuzzing::Fail("written level text does not read back: " + error + "\n" + text);
  if (engine::ToJsonText(again) != text)
    fuzzing::Fail("level text changes on a second round: " + text);
  return 0;
}
