// Input scripts: any text is rejected with "FILE:LINE: problem" or read into
// events in frame order with at most one pointer event per frame.

#include "engine/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietEngine();
  engine::InputScript script;
  std::string error;
  if (!engine::InputScript::Parse(fuzzing::Text(data, size), "fuzz.input", script, error)) {
    if (error.rfind("fuzz.input:", 0) != 0) fuzzing::Fail("error does not name the file: " + error);
    return 0;
  }
  const auto& events = script.events();
  for (std::size_t i = 1; i < events.size(); ++i)
    if (events[i].frame < events[i - 1].frame) fuzzing::Fail("events out of frame order");
  std::size_t taken = 0;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (i == 0 || events[i].frame != events[i - 1].frame)
      taken += script.Take(events[i].frame).size();
  if (taken != events.size()) fuzzing::Fail("Take does not hand out every event once");
  return 0;
}
