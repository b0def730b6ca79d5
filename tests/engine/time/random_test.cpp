/*
 * Checks that the seeded random source keeps to its ranges and repeats its stream. Fixed seeds
 * make each test give the same result on every run, so a failure means the generator or its
 * mapping to ranges has changed.
 */
#include "engine/time/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomSource, RangesStayInsideTheirBoundsAndReachThem) {
  engine::Random r(7);
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(5, 30);
    ASSERT_GE(v, 5);
    // The upper bound is left out for integers, so 29 is the largest draw here, while the float
    // check below allows the bound itself.
    ASSERT_LT(v, 30);
    sawMin |= v == 5;
    sawMaxMinusOne |= v == 29;
    const float f = r.Range(0.0f, 1.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawMin && sawMaxMinusOne);
  EXPECT_EQ(r.Range(3, 3), 3) << "an empty range gives its minimum";
  EXPECT_EQ(r.Range(0, 1), 0);
}

TEST(RandomSource, SameSeedSameStreamAndDerivedStreamsAreIndependent) {
  engine::Random a(42), b(42), c(43);
  std::vector<std::uint32_t> sa, sb, sc;
  for (int i = 0; i < 16; ++i) {
    sa.push_back(a.NextU32());
    sb.push_back(b.NextU32());
    sc.push_back(c.NextU32());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  // Golden values: replays depend on the stream staying the same in every build.
  engine::Random g(1);
  std::vector<int> draws;
  for (int i = 0; i < 4; ++i) draws.push_back(g.Range(1, 21));
  EXPECT_EQ(draws, (std::vector<int>{12, 19, 20, 6}));
  engine::Random f(1);
  EXPECT_FLOAT_EQ(f.Range(0.0f, 1.0f), 0.56228608f);
  // This is the second draw from the same generator, so the order of these two lines matters.
  EXPECT_FLOAT_EQ(f.Range(5.0f, 29.0f), 16.713997f);
  engine::Random d1 = engine::Random::Derived(1, "ads"),
                 d2 = engine::Random::Derived(1, "analytics");
  EXPECT_NE(d1.NextU32(), d2.NextU32());
}

}  // namespace
