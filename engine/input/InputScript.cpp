/*
 * Turns the text of an input script into a list of events in frame order and hands them out one
 * frame at a time. Load reads the file and passes its text to Parse, which checks the words of a
 * line in turn and stops at the first bad line with its number. The ascending order that Parse
 * enforces is what lets Take find a frame's events by moving the cursor next_ forward, without
 * searching. Callers therefore parse first and then ask for frames in ascending order.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <sstream>

#include "engine/platform/BoundedRead.h"

namespace engine {

namespace {

// The end-pointer check refuses trailing text, and from_chars itself refuses a leading plus sign
// and overflow, so "12" passes while "12a", "+12" and an empty string fail.
bool ParseInt(const std::string& s, long long& out) {
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

std::string NameList(std::string_view (*name)(int), int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += name(i);
  }
  return out;
}

// Built once during static initialisation by walking the values 0 to kKeyCount - 1, so Key has to
// stay contiguous for the error messages to list its names.
const std::string kKeyList =
    NameList([](int i) { return KeyName(static_cast<Key>(i)); }, kKeyCount);
const std::string kPadList =
    NameList([](int i) { return PadButtonName(static_cast<PadButton>(i)); }, kPadButtonCount);

// Whether an event presses the pointer in its frame (a tap, a click, steering,
// or pressing the focused control); at most one such event per frame.
bool PressesThePointer(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Kind::Key:
      return ev.key == Key::Left || ev.key == Key::Right || ev.key == Key::Return ||
             ev.key == Key::Space;
    case InputEvent::Kind::Pad:
      // Written by exclusion: a button added to the enum counts as pressing the pointer unless it
      // is named here, while a new key does not until it is listed above.
      return ev.button != PadButton::DpadUp && ev.button != PadButton::DpadDown;
    default:
      return true;
  }
}

}  // namespace

bool InputScript::Parse(const std::string& text, const std::string& file, InputScript& out,
                        std::string& error) {
  // Replacing the whole object also rewinds next_, so a script that was already played can be
  // parsed into again. After a failure, out holds the events accepted before the bad line.
  out = InputScript();
  out.file_ = file;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // -1 lies below the lowest legal frame, so an event in frame 0 passes both the order check and
  // the pointer check.
  long long lastFrame = -1;
  long long lastPointerFrame = -1;
  while (std::getline(in, line)) {
    ++lineNo;
    // The cut comes before splitting into words, so a # ends the line even inside a word: "5 click
    // A#1" names the object A.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    long long frame;
    if (!ParseInt(w[0], frame) || frame < 0) return fail("\"" + w[0] + "\" is not a frame number");
    // Equal frames are allowed: 5, 5, 7 passes, while 7 followed by 5 is refused.
    if (frame < lastFrame)
      return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
    if (w.size() < 2) return fail("missing event after the frame number");
    InputEvent ev;
    ev.frame = static_cast<std::uint64_t>(frame);
    ev.line = lineNo;
    const std::string& kind = w[1];
    // The number of words expected, counting the frame and the event kind. Kinds with arguments
    // test the size themselves before touching w[2] or w[3]; the check after the chain catches
    // extra words behind the two taps.
    std::size_t want = 2;
    if (kind == "tap-left") {
      ev.kind = InputEvent::Kind::TapLeft;
    } else if (kind == "tap-right") {
      ev.kind = InputEvent::Kind::TapRight;
    } else if (kind == "press") {
      ev.kind = InputEvent::Kind::Press;
      want = 4;
      long long x, y;
      // The size is tested first, so the short-circuit keeps w[2] and w[3] in range. The upper
      // bound makes the later casts to int lossless.
      if (w.size() != 4 || !ParseInt(w[2], x) || !ParseInt(w[3], y) || x < 0 || y < 0 ||
          x > 100000 || y > 100000)
        return fail("press needs two non-negative integer pixel coordinates");
      ev.x = static_cast<int>(x);
      ev.y = static_cast<int>(y);
    } else if (kind == "click") {
      ev.kind = InputEvent::Kind::Click;
      want = 3;
      if (w.size() != 3) return fail("click needs one object name");
      ev.name = w[2];
    } else if (kind == "key") {
      ev.kind = InputEvent::Kind::Key;
      want = 3;
      if (w.size() != 3) return fail("key needs one key name (" + kKeyList + ")");
      const auto key = ParseKey(w[2]);
      if (!key) return fail("unknown key \"" + w[2] + "\" (" + kKeyList + ")");
      ev.key = *key;
    } else if (kind == "pad") {
      ev.kind = InputEvent::Kind::Pad;
      want = 3;
      if (w.size() != 3) return fail("pad needs one button name (" + kPadList + ")");
      const auto button = ParsePadButton(w[2]);
      if (!button) return fail("unknown pad button \"" + w[2] + "\" (" + kPadList + ")");
      ev.button = *button;
    } else {
      return fail("unknown event \"" + kind + "\"");
    }
    if (w.size() != want) return fail("unexpected text after the event");
    const bool pointer = PressesThePointer(ev);
    if (pointer) {
      if (lastPointerFrame == frame) return fail("a second pointer event in frame " + w[0]);
      lastPointerFrame = frame;
    }
    lastFrame = frame;
    out.events_.push_back(std::move(ev));
  }
  return true;
}

bool InputScript::Load(const std::filesystem::path& file, InputScript& out, std::string& error) {
  std::string text;
  if (ReadRegularFile(file, file_kinds::kInputScript, text, error) != ReadOutcome::Read)
    return false;
  return Parse(text, file.string(), out, error);
}

// Events of frames that were passed over are skipped for good. With events in frames 3, 3 and 5,
// Take(3) returns two and leaves next_ at 2, a second Take(3) returns an empty span, and Take(5)
// returns the last one.
std::span<const InputEvent> InputScript::Take(std::uint64_t frame) {
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;
  const std::size_t first = next_;
  while (next_ < events_.size() && events_[next_].frame == frame) ++next_;
  return std::span<const InputEvent>(events_).subspan(first, next_ - first);
}

}  // namespace engine
