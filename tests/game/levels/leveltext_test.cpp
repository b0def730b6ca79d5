// Level text that is corrupt, cut short or of the wrong types is rejected with
// the place in the text and what is wrong, never read half-way.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/scene/JsonFields.h"
#include "game/levels/LevelData.h"

namespace {

using nlohmann::ordered_json;

// A level text of two complete records, as the authoring capture writes it.
std::string ValidText() {
  // The two records differ on purpose: the first sets nearly every field, while the second keeps
  // the defaults for rotation, controller and colour. The writer still puts the defaulted colour
  // into the text, which is why erasing that key from the second record makes a valid text
  // invalid.
  Lets lets;
  LetData a;
  a.type = Enums::LetType::Star;
  a.pos = {1.5f, 20.25f, 0};
  a.rot = engine::Quat::FromEulerZ(90);
  a.scale = {1, 2, 1};
  a.animatorController = "RectangleMove3";
  a.color = {0.1f, 0.2f, 0.3f, 1};
  LetData b;
  b.type = Enums::LetType::Box;
  b.pos = {-2, 30, 0};
  b.scale = {1, 1, 1};
  lets.letDataList = {a, b};
  return engine::ToJsonText(lets);
}

// Each call starts again from the valid text and applies one change, so a rejection can only come
// from that change. The json operator[] adds a key that is not there, so a misspelt field name in
// an edit would add a field instead of replacing one.
std::string Edited(const std::function<void(ordered_json&)>& edit) {
  ordered_json doc = ordered_json::parse(ValidText());
  edit(doc);
  return doc.dump();
}

// Every fragment of a row must occur somewhere in the error, so a row can ask for the place and
// the reason separately without fixing the whole message.
TEST(LevelTextErrors, BadTextIsRejectedWithThePlaceAndTheReason) {
  const std::string valid = ValidText();
  // The binary row passes its length of 4 because the text begins with a zero byte, where a plain
  // C string would end. 1e300 is a valid JSON number but far above the float maximum of about
  // 3.4e38.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> fragments;
  } cases[] = {
      {"empty", "", {"not valid JSON"}},
      {"cut short", valid.substr(0, valid.size() / 2), {"not valid JSON"}},
      {"binary garbage", std::string("\x00\xff\x13{", 4), {"not valid JSON"}},
      {"a list, not an object", "[]", {"not a JSON object"}},
      {"no list", "{}", {"field letDataList: missing"}},
      {"list of the wrong type",
       Edited([](auto& d) { d["letDataList"] = ordered_json::object(); }),
       {"letDataList", "expected an array"}},
      {"record not an object",
       Edited([](auto& d) { d["letDataList"][1] = 7; }),
       {"letDataList[1]", "expected an object"}},
      {"missing field",
       Edited([](auto& d) { d["letDataList"][1].erase("color"); }),
       {"letDataList[1].color", "missing"}},
      {"kind of the wrong type",
       Edited([](auto& d) { d["letDataList"][0]["type"] = true; }),
       {"letDataList[0].type", "expected an integer or a value name"}},
      {"unknown kind name",
       Edited([](auto& d) { d["letDataList"][0]["type"] = "Pyramid"; }),
       {"letDataList[0].type", "\"Pyramid\" names no value"}},
      {"unknown kind number",
       Edited([](auto& d) { d["letDataList"][0]["type"] = 99; }),
       {"letDataList[0].type", "99 names no value"}},
      {"position as text",
       Edited([](auto& d) { d["letDataList"][0]["pos"] = "1,2,3"; }),
       {"letDataList[0].pos", "expected an array or object of numbers"}},
      {"position beyond float range",
       Edited([](auto& d) { d["letDataList"][0]["pos"]["y"] = 1e300; }),
       {"letDataList[0].pos", "out of range"}},
      {"controller not text",
       Edited([](auto& d) { d["letDataList"][0]["animatorController"] = 3; }),
       {"letDataList[0].animatorController", "expected a string"}},
      {"colour of the wrong type",
       Edited([](auto& d) { d["letDataList"][1]["color"] = nullptr; }),
       {"letDataList[1].color"}},
      {"index too large",
       Edited([](auto& d) { d["letDataList"][1]["index"] = 18446744073709551615u; }),
       {"letDataList[1].index", "32-bit"}},
  };
  // The target and the error text are new for each row, so a message left by an earlier row cannot
  // satisfy a later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lets lets;
    std::string error;
    EXPECT_FALSE(engine::FromJsonText(c.text, lets, error)) << c.text;
    for (const std::string& f : c.fragments)
      EXPECT_NE(error.find(f), std::string::npos) << "missing \"" << f << "\" in: " << error;
  }
  // The unedited text must load, or the rows above could be failing for a reason that has nothing
  // to do with their edits.
  Lets lets;
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(valid, lets, error)) << error;
  EXPECT_EQ(lets.letDataList.size(), 2u);
}

}  // namespace
