#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// A scripted input: one event per line in ascending frame order, at most one
// event per frame that presses the pointer (all but key Escape, Up, Down, Tab
// and pad DpadUp, DpadDown):
//   FRAME tap-left | tap-right | press X Y | click NAME
//   FRAME key Left|Right|Escape|Up|Down|Tab|Return|Space
//   FRAME pad A|B|LeftShoulder|RightShoulder|DpadLeft|DpadRight|DpadUp|DpadDown
// Keys and pad buttons act as the window's keys and game controllers do.
// Blank lines and # comments are ignored.
struct InputEvent {
  enum class Kind { TapLeft, TapRight, Press, Click, Key, Pad };
  std::uint64_t frame = 0;
  Kind kind = Kind::TapLeft;
  int x = 0, y = 0;
  std::string name;  // Click: object name
  Key key = Key::Left;
  PadButton button = PadButton::A;
  int line = 0;
};

class InputScript {
 public:
  // Parses text; on a malformed line returns false with "FILE:LINE: problem".
  static bool Parse(const std::string& text, const std::string& file, InputScript& out,
                    std::string& error);
  static bool Load(const std::filesystem::path& file, InputScript& out, std::string& error);

  const std::string& file() const { return file_; }
  const std::vector<InputEvent>& events() const { return events_; }
  // Events of the given frame, in file order (frames only move forward); valid
  // until the script changes.
  std::span<const InputEvent> Take(std::uint64_t frame);

 private:
  std::string file_;
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace engine
