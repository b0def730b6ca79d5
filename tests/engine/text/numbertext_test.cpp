/*
 * Checks the pair of functions that turn floating-point numbers into text and back. ShortestText
 * is held against a fixed table, against the standard library where that has the feature, and
 * against ParseNumber, which must return the very same bits. ParseNumber is stricter than
 * ShortestText is free: it refuses "inf" and "nan", so the round trip covers finite values only.
 */
#include "engine/text/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using engine::ParseNumber;
using engine::ShortestText;

// The length of the text decides: 0.0001 takes six characters against five for 1e-04, so it turns
// scientific, while 0.001 and 1e-03 both take five and the fixed form stays.
TEST(NumberText, ShortestTextPicksTheShorterNotationFixedOnATie) {
  const struct {
    double v;
    const char* text;
  } doubles[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {100.0, "100"},
      {0.0001, "1e-04"},
      {0.001, "0.001"},
      {1e15, "1e+15"},
      {123456.0, "123456"},
      {1e21, "1e+21"},
      {-2.5e-7, "-2.5e-07"},
      {1.5e300, "1.5e+300"},
      {0.3333333507180214, "0.3333333507180214"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : doubles) EXPECT_EQ(ShortestText(c.v), c.text) << c.text;
  EXPECT_EQ(ShortestText(std::nan("")), "nan");
  const struct {
    float v;
    const char* text;
  } floats[] = {{0.1f, "0.1"},
                {1e7f, "1e+07"},
                {16777216.0f, "16777216"},
                {0.33333334f, "0.33333334"},
                {-1.9220268f, "-1.9220268"},
                {3.4e38f, "3.4e+38"}};
  for (const auto& c : floats) EXPECT_EQ(ShortestText(c.v), c.text) << c.text;
}

// Where the toolchain has floating-point to_chars, the text must be exactly its
// text, so traces written by either build read the same.
#if defined(__cpp_lib_to_chars)
template <class T, class Bits>
void CompareWithToChars(std::mt19937_64& rng, int count) {
  for (int i = 0; i < count; ++i) {
    // Random bits, not random values, reach every exponent and the subnormals too. Bits must be as
    // wide as T for the cast; for float the low 32 bits of the draw are kept.
    const T v = std::bit_cast<T>(static_cast<Bits>(rng()));
    if (!std::isfinite(v)) continue;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string ends at the returned pointer.
    ASSERT_EQ(ShortestText(v), std::string(buf, r.ptr));
  }
}

TEST(NumberText, ShortestTextIsExactlyTheStandardLibrarysShortestText) {
  std::mt19937_64 rng(7);
  CompareWithToChars<double, std::uint64_t>(rng, 200000);
  CompareWithToChars<float, std::uint32_t>(rng, 200000);
  // Values of game scale, where fixed and scientific notation compete.
  std::uniform_real_distribution<double> scale(-12, 22);
  for (int i = 0; i < 100000; ++i) {
    // Drawing the exponent evenly gives each power of ten from 1e-12 to 1e22 the same weight.
    const double v = std::pow(10.0, scale(rng));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(ShortestText(v), std::string(buf, r.ptr));
    const float f = static_cast<float>(v);
    r = std::to_chars(buf, buf + sizeof buf, f);
    ASSERT_EQ(ShortestText(f), std::string(buf, r.ptr));
  }
}
#endif

TEST(NumberText, ShortestTextReadsBackAsTheSameValue) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 50000; ++i) {
    const double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    double back = 0;
    ASSERT_TRUE(ParseNumber(ShortestText(v), back)) << ShortestText(v);
    // Comparing bits also tells -0.0 from 0.0, which == would take as equal.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v));
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(f)) continue;
    float fb = 0;
    ASSERT_TRUE(ParseNumber(ShortestText(f), fb)) << ShortestText(f);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fb), std::bit_cast<std::uint32_t>(f));
  }
}

TEST(NumberText, ParseNumberTakesPlainDecimalsOnly) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"0", true, 0},      {"-1.5", true, -1.5},    {".5", true, 0.5},   {"5.", true, 5},
      {"1e3", true, 1000}, {"2.5E-2", true, 0.025}, {"1e+2", true, 100}, {"", false, 0},
      {"-", false, 0},     {".", false, 0},         {" 1", false, 0},    {"1 ", false, 0},
      {"+1", false, 0},    {"0x10", false, 0},      {"inf", false, 0},   {"nan", false, 0},
      {"1e", false, 0},    {"1e+", false, 0},       {"1.2.3", false, 0}, {"1e999", false, 0},
      {"1,5", false, 0},
  };
  for (const auto& c : cases) {
    // A value outside the table shows up a parse that reports success without storing its result.
    double v = -99;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    float f = -99;
    EXPECT_EQ(ParseNumber(c.text, f), c.ok) << '"' << c.text << '"';
  }
  // The range is that of the target type: 1e39 would fit a double but passes float's largest value
  // of about 3.4e38.
  float f = 0;
  EXPECT_FALSE(ParseNumber("1e39", f)) << "beyond float's range";
  EXPECT_TRUE(ParseNumber("1e-50", f)) << "underflow reads as the nearest value";
}

}  // namespace
