/*
 * Checks how marked-up text becomes lines of styled spans. Each table row is parsed with one base
 * style and compared whole with the expected lines, which small helpers build from that same base,
 * so a row spells out just what its tags change. Two further tests cover the switch that turns
 * tags off and the way a colour tag combines with a base colour that is already faded.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace engine {
// Readable failures.
void PrintTo(const TextSpan& s, std::ostream* os) {
  *os << '"' << s.text << "\"{bold=" << s.style.bold << " rgba=" << s.style.color.r << ','
      << s.style.color.g << ',' << s.style.color.b << ',' << s.style.color.a
      << " size=" << s.style.size << '}';
}
}  // namespace engine

namespace {

using engine::Color;
using engine::TextLine;
using engine::TextSpan;
using engine::TextStyle;

// The style outside all tags: regular, white, size 40. The helpers and the parse calls share it,
// but several rows write the 40 out and must follow if it changes.
const TextStyle kBase{false, Color::White(), 40};

TextSpan Plain(std::string s) {
  return {std::move(s), kBase};
}
TextSpan Styled(std::string s, bool bold, Color c, float size) {
  return {std::move(s), {bold, c, size}};
}
TextSpan Bold(std::string s) {
  return Styled(std::move(s), true, kBase.color, kBase.size);
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The expected value is a list of lines, each a list of spans; an empty inner list is a line
// without text.
struct RichCase {
  const char* name;
  const char* text;
  std::vector<TextLine> expected;
};

// A tag counts only when it is well formed and has its partner; otherwise its characters stay as
// text in the style around them. In CrossedTagsCloseTheOuterOne, </b> closes <b> past the open
// <size=50>, which thereby has no partner and becomes bold text, and the late </size> is left as
// plain text. Line breaks always split, so n of them give n + 1 lines, and empty text gives one
// empty line. Hex alpha 80 is 128 of 255.
const RichCase kCases[] = {
    {"PlainText", "Hello", {{Plain("Hello")}}},
    {"Empty", "", {{}}},
    {"BoldThenPlain", "<b>A</b>B", {{Bold("A"), Plain("B")}}},
    {"Colour",
     "x<color=#FF0000>red</color>y",
     {{Plain("x"), Styled("red", false, kRed, 40), Plain("y")}}},
    {"ColourLowerCaseWithAlpha",
     "<color=#00ff0080>g</color>",
     {{Styled("g", false, {0, 1, 0, 128.0f / 255.0f}, 40)}}},
    {"Size", "<size=60>big</size>", {{Styled("big", false, kBase.color, 60)}}},
    {"FractionalSize", "<size=12.5>s</size>", {{Styled("s", false, kBase.color, 12.5f)}}},
    {"Nested",
     "<b><color=#0000FF>a<size=20>b</size></color></b>c",
     {{Styled("a", true, kBlue, 40), Styled("b", true, kBlue, 20), Plain("c")}}},
    {"SameTagNested",
     "<size=10>a<size=20>b</size>c</size>",
     {{Styled("a", false, kBase.color, 10), Styled("b", false, kBase.color, 20),
       Styled("c", false, kBase.color, 10)}}},
    {"AdjacentEqualStylesMerge", "<b>a</b><b>b</b>", {{Bold("ab")}}},
    {"Lines", "a\nb", {{Plain("a")}, {Plain("b")}}},
    {"EmptyLineKept", "a\n\nb", {{Plain("a")}, {}, {Plain("b")}}},
    {"TrailingNewline", "a\n", {{Plain("a")}, {}}},
    {"TagAcrossLines", "<b>a\nb</b>c", {{Bold("a")}, {Bold("b"), Plain("c")}}},
    {"UnknownTagIsText", "<i>x</i>", {{Plain("<i>x</i>")}}},
    {"UnclosedIsText", "<b>x", {{Plain("<b>x")}}},
    {"StrayCloseIsText", "x</b>", {{Plain("x</b>")}}},
    {"CrossedTagsCloseTheOuterOne",
     "<b><size=50>x</b></size>",
     {{Bold("<size=50>x"), Plain("</size>")}}},
    {"BadHexIsText", "<color=#GG0000>x</color>", {{Plain("<color=#GG0000>x</color>")}}},
    {"ShortHexIsText", "<color=#F00>x</color>", {{Plain("<color=#F00>x</color>")}}},
    {"ZeroSizeIsText", "<size=0>x</size>", {{Plain("<size=0>x</size>")}}},
    {"NegativeSizeIsText", "<size=-3>x</size>", {{Plain("<size=-3>x</size>")}}},
    {"WordSizeIsText", "<size=big>x</size>", {{Plain("<size=big>x</size>")}}},
    {"LessThanSignsStay", "a < b <b>c</b> >", {{Plain("a < b "), Bold("c"), Plain(" >")}}},
    {"UnterminatedTagIsText", "<b>x</b", {{Plain("<b>x</b")}}},
    {"UnclosedInsideClosedIsText", "<b>a<size=9>b</b>", {{Bold("a<size=9>b")}}},
    {"CloseWithoutOpenInsidePair", "<b>a</size>b</b>", {{Bold("a</size>b")}}},
};

class RichTextParse : public testing::TestWithParam<RichCase> {};

// Compares text, style, span borders and line count in one go. A mismatch prints through PrintTo,
// which gtest finds because it sits in the namespace of TextSpan.
TEST_P(RichTextParse, Spans) {
  const RichCase& c = GetParam();
  EXPECT_EQ(engine::ParseRichText(c.text, kBase, true), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RichTextParse, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Line breaks aren't markup: they split the text even with tags off.
TEST(RichTextOptions, TagsAreTextWhenRichTextIsOff) {
  EXPECT_EQ(engine::ParseRichText("<b>x</b>\ny", kBase, false),
            (std::vector<TextLine>{{Plain("<b>x</b>")}, {Plain("y")}}));
}

// The tag replaces red, green and blue but multiplies the alpha: 0.5 from the base times 128 / 255
// from the tag gives about 0.25. A text that is fading out thus takes its coloured words along.
TEST(RichTextOptions, TagColourKeepsTheBaseFade) {
  const TextStyle faded{true, {1, 1, 1, 0.5f}, 40};
  const auto lines = engine::ParseRichText("<color=#FF000080>x</color>", faded, true);
  // Fatal size checks, since the spans are indexed below.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 1u);
  EXPECT_FLOAT_EQ(lines[0][0].style.color.r, 1);
  EXPECT_FLOAT_EQ(lines[0][0].style.color.g, 0);
  EXPECT_FLOAT_EQ(lines[0][0].style.color.a, 0.5f * 128.0f / 255.0f);
}

}  // namespace
