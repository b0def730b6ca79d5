// The save record: any stored text is rejected with a reason or read into a
// valid record that is stored and read back unchanged.

#include "engine/scene/JsonFields.h"
#include "fuzz/FuzzSupport.h"
#include "game/persistence/Save.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietEngine();
  SaveModel::SaveObject record;
  std::string error;
  if (!SaveController::ParseRecord(fuzzing::Text(data, size), record, error)) {
    if (error.empty()) fuzzing::Fail("rejected save record without a reason");
    if (record.level != 1 || record.bestScore != 0) fuzzing::Fail("a rejected record was changed");
    return 0;
  }
  if (record.level < 1 || record.bestScore < 0) fuzzing::Fail("accepted an invalid record");
  const std::string text = engine::ToJsonText(record);
  SaveModel::SaveObject again;
  if (!SaveController::ParseRecord(text, again, error))
    fuzzing::Fail("stored record does not read back: " + error + "\n" + text);
  if (again.level != record.level || again.bestScore != record.bestScore)
    fuzzing::Fail("stored record reads back different: " + text);
  return 0;
}
