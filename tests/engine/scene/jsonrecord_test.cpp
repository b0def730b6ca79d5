/*
 * Checks the JSON text of plain records: the order and form of what is written, exact reading
 * back, and the reason given when a text is refused. Two nested structs serve as samples; their
 * VisitFields drives both ToJsonText and FromJsonText, so one list of fields fixes the keys and
 * their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/scene/JsonFields.h"

namespace {

// Needs no base class: VisitFields is enough for it to be written, read and nested in a list.
struct Inner {
  engine::Vec3 pos;
  engine::Color color;
  std::int32_t index = 0;
  void VisitFields(engine::FieldVisitor& v) {
    ENGINE_FIELD(v, pos);
    ENGINE_FIELD(v, color);
    ENGINE_FIELD(v, index);
  }
};

struct Outer {
  std::int32_t level = 1;
  std::int32_t bestScore = 0;
  float ratio = 0.1f;
  // The quote makes each default record need escaping in its text.
  std::string name = "a\"b";
  std::vector<Inner> items;
  void VisitFields(engine::FieldVisitor& v) {
    ENGINE_FIELD(v, level);
    ENGINE_FIELD(v, bestScore);
    ENGINE_FIELD(v, ratio);
    ENGINE_FIELD(v, name);
    ENGINE_FIELD(v, items);
  }
};

TEST(JsonRecords, KeysComeInFieldOrderCompactly) {
  Outer o;
  o.level = 3;
  o.items.push_back({{1, 2.5f, 0}, {1, 0, 0, 1}, 4});
  // Fields left at their defaults are written too, and whole floats appear without a decimal
  // point, as in "x":1.
  EXPECT_EQ(
      engine::ToJsonText(o),
      R"({"level":3,"bestScore":0,"ratio":0.1,"name":"a\"b","items":[{"pos":{"x":1,"y":2.5,"z":0},)"
      R"("color":{"r":1,"g":0,"b":0,"a":1},"index":4}]})");
}

TEST(JsonRecords, FloatsRoundTripExactly) {
  const float samples[] = {0.1f, 1.0f / 3.0f, 12345.678f, -0.000123f, 1e-30f, 3.4e38f,
                           std::numeric_limits<float>::denorm_min(),
                           // "-0" would read back as the integer 0: the sign is lost
                           -0.0f};
  for (float f : samples) {
    Outer o;
    o.ratio = f;
    Outer back;
    std::string error;
    ASSERT_TRUE(engine::FromJsonText(engine::ToJsonText(o), back, error)) << error;
    // Compares bits, since == would take -0.0 and 0.0 for equal and miss a lost sign.
    EXPECT_EQ(std::memcmp(&back.ratio, &f, sizeof f), 0) << f;
  }
}

TEST(JsonRecords, RoundTripKeepsEveryField) {
  Outer o;
  o.level = 25;
  o.bestScore = 77;
  // The second item has a default colour and index 3, so mixing up items or dropping the later one
  // would show.
  o.items = {{{-4, 37.5f, 1}, {0.2f, 0.4f, 0.6f, 0.8f}, 0}, {{0, 0, 0}, {}, 3}};
  Outer back;
  back.items.clear();
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(engine::ToJsonText(o), back, error)) << error;
  EXPECT_EQ(back.level, 25);
  EXPECT_EQ(back.bestScore, 77);
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[0].pos, o.items[0].pos);
  EXPECT_EQ(back.items[0].color, o.items[0].color);
  EXPECT_EQ(back.items[1].index, 3);
}

// The reason must name the place as well as the fault. Positions count from 0: in "pos":[1,-1e300]
// the bad number is element 1 of items[0]. The range cases sit beyond a limit: 99999999999 is
// above the 32-bit maximum of 2147483647, and 1e39 is above the largest float, about 3.4e38.
TEST(JsonRecords, InvalidTextsAreRejectedWithTheReason) {
  struct Case {
    const char* text;
    // Only a part of the message, found anywhere in it.
    const char* reason;
  } cases[] = {
      {"not json", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"bestScore":0,"ratio":0.1,"name":"","items":[]})", "field level: missing"},
      {R"({"level":"1","bestScore":0,"ratio":0.1,"name":"","items":[]})",
       "field level: is a string"},
      {R"({"level":1.5,"bestScore":0,"ratio":0.1,"name":"","items":[]})", "expected an integer"},
      {R"({"level":1,"bestScore":0,"ratio":0.1,"name":"","items":[{"pos":{"x":1},"color":[1,1,1],"index":0}]})",
       "items[0].pos"},
      {R"({"level":99999999999,"bestScore":0,"ratio":0.1,"name":"","items":[]})", "32-bit"},
      // Beyond the signed 64-bit range: must not wrap around to -1.
      {R"({"level":18446744073709551615,"bestScore":0,"ratio":0.1,"name":"","items":[]})",
       "32-bit"},
      // Beyond the float range: must not become infinity.
      {R"({"level":1,"bestScore":0,"ratio":1e39,"name":"","items":[]})",
       "field ratio: number 1e+39 is out of range"},
      {R"({"level":1,"bestScore":0,"ratio":0.1,"name":"","items":[{"pos":[1,-1e300],"color":[1,1,1],"index":0}]})",
       "items[0].pos: element 1: number"},
  };
  for (const auto& c : cases) {
    // A new record and an empty error for each text, so nothing is left over from the case before.
    Outer o;
    std::string error;
    EXPECT_FALSE(engine::FromJsonText(c.text, o, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
