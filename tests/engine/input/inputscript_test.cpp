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
  ASSERT_EQ(s.events().size(), 7u);
  EXPECT_EQ(s.events()[0].kind, Kind::Click);
  EXPECT_EQ(s.events()[0].name, "PlayButton");
  EXPECT_EQ(s.events()[1].kind, Kind::TapLeft);
  EXPECT_EQ(s.events()[1].frame, 5u);
  EXPECT_EQ(s.events()[4].x, 10);
  EXPECT_EQ(s.events()[4].y, 20);
  EXPECT_EQ(s.events()[6].key, engine::Key::Left);
  auto at5 = s.Take(5);
  EXPECT_EQ(at5.size(), 2u);
  EXPECT_TRUE(s.Take(6).empty());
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
      {"1 key Up\n", "f.input:1: unknown key \"Up\""},
      {"1 tap-left now\n", "f.input:1: unexpected text"},
      {"-4 tap-left\n", "f.input:1:"},
      {"7\n", "f.input:1: missing event"},
  };
  for (const auto& c : cases) {
    engine::InputScript s;
    std::string error;
    EXPECT_FALSE(engine::InputScript::Parse(c.text, "f.input", s, error)) << c.text;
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
