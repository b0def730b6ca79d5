/*
 * Feeds short replay scripts to InputScript::Parse and checks the events that come out, or the
 * error text when a script is refused. Each script line is a frame number, an event and its
 * arguments. Accepted events keep script order and are fetched by frame with Take. The rule tested
 * from several sides is that one frame may hold many events but only one that presses the pointer.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

namespace {

using Kind = engine::InputEvent::Kind;

TEST(InputScripts, ParsesEveryEventKindAndIgnoresCommentsAndBlankLines) {
  engine::InputScript s;
  std::string error;
  ASSERT_TRUE(
      engine::InputScript::Parse("# a climb\n\n0 click PlayButton\n5 tap-left  # first\n"
                                 "5 key Escape\n9 tap-right\n12 press 10 20\n12 key Escape\n"
                                 "13 key Left\n",
                                 "x.input", s, error))
      << error;
  // The comment line and the blank line add no events, and neither does the remark after the first
  // tap-left, so seven remain.
  ASSERT_EQ(s.events().size(), 7u);
  EXPECT_EQ(s.events()[0].kind, Kind::Click);
  EXPECT_EQ(s.events()[0].name, "PlayButton");
  EXPECT_EQ(s.events()[1].kind, Kind::TapLeft);
  EXPECT_EQ(s.events()[1].frame, 5u);
  EXPECT_EQ(s.events()[4].x, 10);
  EXPECT_EQ(s.events()[4].y, 20);
  EXPECT_EQ(s.events()[6].key, engine::Key::Left);
  // Frame 5 has both a tap-left and an Escape key, which may share it because Escape does not
  // press the pointer.
  auto at5 = s.Take(5);
  EXPECT_EQ(at5.size(), 2u);
  EXPECT_TRUE(s.Take(6).empty());
}

TEST(InputScripts, EveryKeyAndPadButtonByNameAndWhichOnesPressThePointer) {
  // Focus moves and Escape share a frame with a press; the presses do not.
  engine::InputScript s;
  std::string error;
  ASSERT_TRUE(engine::InputScript::Parse(
      "1 key Up\n1 key Down\n1 key Tab\n1 key Escape\n1 key Return\n2 key Space\n"
      "3 key Left\n4 key Right\n5 pad DpadUp\n5 pad DpadDown\n5 pad A\n6 pad B\n"
      "7 pad LeftShoulder\n8 pad RightShoulder\n9 pad DpadLeft\n10 pad DpadRight\n",
      "k.input", s, error))
      << error;
  // Listed in the order of the script above, since the loops below compare by position.
  const std::vector<engine::Key> keys = {
      engine::Key::Up,     engine::Key::Down,  engine::Key::Tab,  engine::Key::Escape,
      engine::Key::Return, engine::Key::Space, engine::Key::Left, engine::Key::Right};
  const std::vector<engine::PadButton> pads = {engine::PadButton::DpadUp,
                                               engine::PadButton::DpadDown,
                                               engine::PadButton::A,
                                               engine::PadButton::B,
                                               engine::PadButton::LeftShoulder,
                                               engine::PadButton::RightShoulder,
                                               engine::PadButton::DpadLeft,
                                               engine::PadButton::DpadRight};
  ASSERT_EQ(s.events().size(), keys.size() + pads.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(s.events()[i].kind, Kind::Key);
    EXPECT_EQ(s.events()[i].key, keys[i]) << i;
  }
  for (std::size_t i = 0; i < pads.size(); ++i) {
    // The eight key events come first, so pad button i is event 8 + i.
    EXPECT_EQ(s.events()[keys.size() + i].kind, Kind::Pad);
    EXPECT_EQ(s.events()[keys.size() + i].button, pads[i]) << i;
  }
  // Each pair puts two pointer presses in frame 1. Mixing keys, pad buttons, taps and clicks shows
  // that they all count against the same limit, whatever their kind.
  for (const char* twoPresses : {"1 key Return\n1 key Space\n", "1 pad A\n1 tap-left\n",
                                 "1 pad LeftShoulder\n1 key Right\n", "1 pad B\n1 click X\n"})
    EXPECT_FALSE(engine::InputScript::Parse(twoPresses, "k.input", s, error)) << twoPresses;
}

TEST(InputScripts, MalformedLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"0 tap-left\nx tap-left\n", "f.input:2: \"x\" is not a frame number"},
      {"3 tap-left\n2 tap-right\n", "f.input:2: frame 2 comes after frame 3"},
      {"1 tap-left\n1 tap-right\n", "f.input:2: a second pointer event in frame 1"},
      {"1 jump\n", "f.input:1: unknown event \"jump\""},
      {"1 press 10\n", "f.input:1: press needs two"},
      {"1 press -1 5\n", "f.input:1: press needs two"},
      {"1 click\n", "f.input:1: click needs one object name"},
      {"1 key Enter\n",
       "f.input:1: unknown key \"Enter\" (Left, Right, Escape, Up, Down, Tab, Return, Space)"},
      {"1 key\n", "f.input:1: key needs one key name"},
      {"1 pad X\n", "f.input:1: unknown pad button \"X\" (A, B, LeftShoulder"},
      {"1 pad A B\n", "f.input:1: pad needs one button name"},
      {"1 tap-left now\n", "f.input:1: unexpected text"},
      {"-4 tap-left\n", "f.input:1:"},
      {"7\n", "f.input:1: missing event"},
  };
  // The script and error string are new for each case, so a message left by an earlier one cannot
  // satisfy a later check.
  for (const auto& c : cases) {
    engine::InputScript s;
    std::string error;
    EXPECT_FALSE(engine::InputScript::Parse(c.text, "f.input", s, error)) << c.text;
    // Looks for a fragment rather than the whole message, so some cases pin only the start of the
    // wording, and the one with frame -4 pins just the file and line.
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(InputScripts, AMissingFileIsReported) {
  engine::InputScript s;
  std::string error;
  EXPECT_FALSE(engine::InputScript::Load("/nonexistent/replay.input", s, error));
  EXPECT_NE(error.find("/nonexistent/replay.input"), std::string::npos);
}

}  // namespace
