/*
 * Reads component fields from JSON and writes them back as JSON text, both driven by a component's
 * own VisitFields. The reader works in two modes: with ValuesMode on, it checks types, fills plain
 * fields, loads assets and sizes lists; with it off, it resolves reference paths into the fields
 * prepared before. The first error is kept with its place and makes Take return null, so the
 * remaining fields are passed over. Names taken are remembered, which lets CheckUnknown report
 * leftovers once the visit is over. The writer appends to one string and shares a single comma
 * flag between nesting levels.
 */
#include "engine/scene/JsonFields.h"

#include <cfloat>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/text/NumberText.h"

namespace engine {

namespace {

// Each phrase carries its article so that it fits straight into messages such as "is an array,
// expected a number".
const char* TypeOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    default:
      return "an unknown value";
  }
}

}  // namespace

// Scans the text without parsing it and returns the one-based position of the first bracket that
// goes too deep, or 0 when none does. With a limit of 2, "[[[" would give 3. It counts depth only
// and does not check that brackets match.
std::size_t JsonNestingPastLimit(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Brackets inside strings do not nest, and an escaped quote does not end a string, so both
    // states must be followed.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return 0;
}

// A JSON number beyond the float range would become infinity, which no later
// step (physics, the text writer) can use: it is rejected here.
bool JsonFieldReader::ReadFloat(const Json& j, float& out, std::string& error) {
  // Read as a double first, so that 1e39 is still finite and can be refused before narrowing. The
  // output is assigned only on success.
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
    error = "number " + j.dump() + " is out of range (at most about 3.4e38)";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

namespace {

// Fills out from an array in key order or from an object by key. Entries past required may be
// absent and then keep what the caller put in out, so callers preset their defaults. A failure can
// leave out partly filled, which is why callers pass a local array and copy it on success.
bool ReadFloats(const Json& j, std::initializer_list<const char*> keys, float* out,
                std::size_t required, std::string& error) {
  if (j.is_array()) {
    if (j.size() < required || j.size() > keys.size()) {
      error = "expected an array of " + std::to_string(required) +
              (required == keys.size() ? "" : " to " + std::to_string(keys.size())) + " numbers";
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        error = "element " + std::to_string(i) + " is " + TypeOf(j[i]) + ", expected a number";
        return false;
      }
      if (!JsonFieldReader::ReadFloat(j[i], out[i], error)) {
        error = "element " + std::to_string(i) + ": " + error;
        return false;
      }
    }
    return true;
  }
  if (j.is_object()) {
    std::size_t i = 0;
    for (const char* k : keys) {
      auto it = j.find(k);
      if (it == j.end()) {
        if (i < required) {
          error = std::string("missing \"") + k + "\"";
          return false;
        }
      } else if (!it->is_number()) {
        error = std::string("\"") + k + "\" is " + TypeOf(*it) + ", expected a number";
        return false;
      } else if (!JsonFieldReader::ReadFloat(*it, out[i], error)) {
        error = std::string("\"") + k + "\": " + error;
        return false;
      }
      // Advances for an absent optional key too, keeping the index in step with the key list.
      ++i;
    }
    // A misspelt optional key would otherwise pass unnoticed: "alpha" in place of "a" is refused
    // here rather than leaving the default.
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) {
        error = "unknown member \"" + it.key() + "\"";
        return false;
      }
    }
    return true;
  }
  error = std::string("is ") + TypeOf(j) + ", expected an array or object of numbers";
  return false;
}

// Unsigned values above the signed 64-bit range would wrap when read as signed.
bool ReadInt32(const Json& j, std::int32_t& out) {
  // The parser stores non-negative integers as unsigned. 18446744073709551615 read as signed would
  // be -1 and pass the range test below, so this branch compares before any signed conversion.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT32_MAX)) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  const auto wide = j.get<std::int64_t>();
  if (wide < INT32_MIN || wide > INT32_MAX) return false;
  out = static_cast<std::int32_t>(wide);
  return true;
}

// Gives 0 to 15, or -1 for any other character, which the caller tests before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool JsonFieldReader::ReadVec3(const Json& j, Vec3& out, std::string& error) {
  // Only z is optional, and it defaults to 0 rather than to the field's earlier value: [1, 2]
  // gives (1, 2, 0).
  float v[3] = {out.x, out.y, 0};
  if (!ReadFloats(j, {"x", "y", "z"}, v, 2, error)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool JsonFieldReader::ReadQuat(const Json& j, Quat& out, std::string& error) {
  if (j.is_number()) {  // degrees about z, the common case in 2D
    float degrees = 0;
    if (!ReadFloat(j, degrees, error)) return false;
    out = Quat::FromEulerZ(degrees);
    return true;
  }
  float v[4] = {0, 0, 0, 1};
  if (!ReadFloats(j, {"x", "y", "z", "w"}, v, 4, error)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool JsonFieldReader::ReadColor(const Json& j, Color& out, std::string& error) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      // Takes one pair of digits per channel. Seven characters give three rounds and leave alpha
      // at 1; nine give four. In "#FF8000" the green pair 80 is 8 * 16 + 0 = 128, stored as 128 /
      // 255, about 0.502.
      for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
        if (hi < 0 || lo < 0) {
          error = "\"" + s + "\" is not a colour of the form #RRGGBB or #RRGGBBAA";
          return false;
        }
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      out = {ch[0], ch[1], ch[2], ch[3]};
      return true;
    }
    error = "\"" + s + "\" is not a colour of the form #RRGGBB or #RRGGBBAA";
    return false;
  }
  // Alpha may be left out here as well and is then 1, whatever the field held before.
  float v[4] = {1, 1, 1, 1};
  if (!ReadFloats(j, {"r", "g", "b", "a"}, v, 3, error)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

JsonFieldReader::JsonFieldReader(const Json& object, std::string place, Options options)
    : object_(object), place_(std::move(place)), options_(std::move(options)) {}

// A list element has no name of its own, because List has already put its index into place_. Place
// "body" with name "mass" gives "body.mass".
std::string JsonFieldReader::PlaceOf(std::string_view name) const {
  if (name.empty()) return place_;
  if (place_.empty()) return std::string(name);
  return place_ + "." + std::string(name);
}

bool JsonFieldReader::Fail(std::string_view name, const std::string& what) {
  // Later failures do not replace the first one.
  if (error_.empty()) error_ = "field " + PlaceOf(name) + ": " + what;
  return false;
}

// Finds the JSON value for a field, or null when the field is to be left as it is: absent, or
// after an earlier error. An absent field is itself an error only with requireAll, and only in
// values mode, so the reference pass does not demand it again.
const Json* JsonFieldReader::Take(std::string_view name) {
  if (!error_.empty()) return nullptr;
  // The element that List is currently visiting.
  if (name.empty()) return element_;
  auto it = object_.find(name);
  if (it == object_.end()) {
    if (options_.requireAll && ValuesMode()) Fail(name, "missing");
    return nullptr;
  }
  // Marked even if the value later proves to be of the wrong type; this is about the name being
  // known.
  used_.insert(std::string(name));
  return &*it;
}

// Must run after the fields have been visited, since any key not yet taken counts as unknown.
void JsonFieldReader::CheckUnknown() {
  if (!error_.empty() || !options_.rejectUnknown) return;
  for (auto it = object_.begin(); it != object_.end(); ++it) {
    if (it.key() == "type") continue;  // the component's type name
    if (!used_.count(it.key())) {
      Fail(it.key(), "no such field");
      return;
    }
  }
}

void JsonFieldReader::Bool(std::string_view name, bool& v) {
  // Take comes before the mode test here and in the other plain fields, so that the key counts as
  // used in the reference pass too; otherwise CheckUnknown would refuse it there.
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  if (!j->is_boolean()) {
    Fail(name, std::string("is ") + TypeOf(*j) + ", expected a boolean");
    return;
  }
  v = j->get<bool>();
}

void JsonFieldReader::Int(std::string_view name, std::int32_t& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  // True for signed and unsigned integers alike, but not for 3.0, which the parser stores as a
  // floating-point number.
  if (!j->is_number_integer()) {
    Fail(name, std::string("is ") + TypeOf(*j) + ", expected an integer");
    return;
  }
  std::int32_t narrow = 0;
  if (!ReadInt32(*j, narrow)) {
    Fail(name, "integer out of the 32-bit range");
    return;
  }
  v = narrow;
}

void JsonFieldReader::Float(std::string_view name, float& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  // Integers are accepted too, so a file may say 2 for 2.0.
  if (!j->is_number()) {
    Fail(name, std::string("is ") + TypeOf(*j) + ", expected a number");
    return;
  }
  std::string err;
  if (!ReadFloat(*j, v, err)) Fail(name, err);
}

void JsonFieldReader::String(std::string_view name, std::string& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  if (!j->is_string()) {
    Fail(name, std::string("is ") + TypeOf(*j) + ", expected a string");
    return;
  }
  v = j->get<std::string>();
}

void JsonFieldReader::Vector2(std::string_view name, Vec2& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  // Both components are required, so these starting values never show in the result; a third array
  // element is refused.
  float f[2] = {v.x, v.y};
  std::string err;
  if (!ReadFloats(*j, {"x", "y"}, f, 2, err)) {
    Fail(name, err);
    return;
  }
  v = {f[0], f[1]};
}

void JsonFieldReader::Vector3(std::string_view name, Vec3& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  std::string err;
  if (!ReadVec3(*j, v, err)) Fail(name, err);
}

void JsonFieldReader::Rotation(std::string_view name, Quat& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  std::string err;
  if (!ReadQuat(*j, v, err)) Fail(name, err);
}

void JsonFieldReader::Colour(std::string_view name, Color& v) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  std::string err;
  if (!ReadColor(*j, v, err)) Fail(name, err);
}

void JsonFieldReader::Enum(std::string_view name, std::int32_t& v, const EnumNames* names) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  if (j->is_number_integer()) {
    std::int32_t value = 0;
    if (!ReadInt32(*j, value)) {
      Fail(name, "integer out of the 32-bit range");
      return;
    }
    // A number must name a value too: code downstream switches over the values.
    if (names) {
      bool known = false;
      for (auto& entry : names->entries) known = known || entry.first == value;
      if (!known) {
        Fail(name, std::to_string(value) + " names no value of this enumeration");
        return;
      }
    }
    v = value;
    return;
  }
  // Without a name table a string cannot be matched and falls through to the type error, while any
  // 32-bit integer was accepted above.
  if (j->is_string() && names) {
    const std::string s = j->get<std::string>();
    for (auto& [value, n] : names->entries)
      if (n == s) {
        v = value;
        return;
      }
    Fail(name, "\"" + s + "\" names no value of this enumeration");
    return;
  }
  Fail(name, std::string("is ") + TypeOf(*j) + ", expected an integer" +
                 (names ? " or a value name" : ""));
}

void JsonFieldReader::Ref(std::string_view name, RefSlot& slot) {
  const Json* j = Take(name);
  if (!j) return;
  // The values pass checks only the type, since the target object may not exist yet. The reference
  // pass depends on that check: it reads anything other than null as a string.
  if (ValuesMode()) {
    if (!j->is_string() && !j->is_null())
      Fail(name, std::string("is ") + TypeOf(*j) + ", expected an object path or null");
    return;
  }
  if (j->is_null() || j->get<std::string>().empty()) {
    slot.Set(nullptr);
    return;
  }
  const std::string path = j->get<std::string>();
  GameObject* obj = options_.resolve ? options_.resolve(path) : nullptr;
  if (!obj) {
    Fail(name, "reference path \"" + path + "\" resolves to nothing");
    return;
  }
  if (slot.IsObjectRef()) {
    slot.Set(obj);
    return;
  }
  // The path names an object, so a component field takes the first live component of its type
  // there. Its type is thereby already right when Set is called.
  Component* c = slot.FindOn(*obj);
  if (!c) {
    Fail(name, "object \"" + path + "\" has no " + std::string(slot.TypeName()) + " component");
    return;
  }
  slot.Set(c);
}

void JsonFieldReader::Asset(std::string_view name, AssetSlot& slot) {
  const Json* j = Take(name);
  if (!j || !ValuesMode()) return;
  // Null keeps whatever asset the field already has, unlike a null reference, which clears the
  // field.
  if (j->is_null()) return;
  if (!j->is_string()) {
    Fail(name, std::string("is ") + TypeOf(*j) + ", expected a resource path");
    return;
  }
  std::string err;
  if (!slot.Load(j->get<std::string>(), err)) Fail(name, err);
}

void JsonFieldReader::List(std::string_view name, ListSlot& slot) {
  const Json* j = Take(name);
  if (!j) return;
  if (!j->is_array()) {
    if (ValuesMode()) Fail(name, std::string("is ") + TypeOf(*j) + ", expected an array");
    return;
  }
  // The values pass gives the list its length; elements that were already there keep their
  // contents as defaults. The reference pass does not resize, and leaves the list alone if its
  // length no longer matches the JSON array.
  if (ValuesMode()) slot.Resize(j->size());
  if (slot.Size() != j->size()) return;
  // Saved because elements may themselves be lists that reuse both members. The base is built
  // before place_ changes, giving "points[0]", "points[1]" and so on.
  const std::string outer = place_;
  const Json* outerElement = element_;
  const std::string base = PlaceOf(name);
  for (std::size_t i = 0; i < j->size() && error_.empty(); ++i) {
    place_ = base + "[" + std::to_string(i) + "]";
    element_ = &(*j)[i];
    slot.VisitElement(i, *this);
  }
  place_ = outer;
  element_ = outerElement;
}

void JsonFieldReader::Record(std::string_view name, RecordSlot& slot) {
  const Json* j = Take(name);
  if (!j) return;
  if (!j->is_object()) {
    if (ValuesMode()) Fail(name, std::string("is ") + TypeOf(*j) + ", expected an object");
    return;
  }
  // A separate reader keeps the record's used names apart from the outer ones. It starts with the
  // full place, so its error can be passed up unchanged.
  JsonFieldReader sub(*j, PlaceOf(name), options_);
  slot.VisitFields(sub);
  // The outer check sees only the record's own key, so the keys inside it must be checked here.
  sub.CheckUnknown();
  if (!sub.ok() && error_.empty()) error_ = sub.error();
}

// --- writer -----------------------------------------------------------------

void JsonRecordWriter::Key(std::string_view name) {
  // Writes the separator before each entry but the first of its level. The name is not escaped, so
  // it must hold no quote or backslash; the member names that ENGINE_FIELD passes meet this.
  if (!first_) out_ += ',';
  first_ = false;
  if (name.empty()) return;  // list element
  out_ += '"';
  out_ += name;
  out_ += "\":";
}

void JsonRecordWriter::Number(float v) {
  if (!std::isfinite(v)) v = 0;  // JSON has no NaN or infinity
  // "-0" reads back as the integer 0; a fraction keeps the sign.
  if (v == 0 && std::signbit(v)) {
    out_ += "-0.0";
    return;
  }
  AppendShortestText(out_, v);
}

void JsonRecordWriter::Bool(std::string_view name, bool& v) {
  Key(name);
  out_ += v ? "true" : "false";
}

void JsonRecordWriter::Int(std::string_view name, std::int32_t& v) {
  Key(name);
  out_ += std::to_string(v);
}

void JsonRecordWriter::Float(std::string_view name, float& v) {
  Key(name);
  Number(v);
}

void JsonRecordWriter::String(std::string_view name, std::string& v) {
  Key(name);
  // Dumped through the JSON library for its escaping. The replace handler puts a replacement
  // character where bytes are not valid UTF-8; the default handler would throw.
  out_ += Json(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonRecordWriter::Floats(std::string_view name,
                              std::initializer_list<std::pair<const char*, float>> parts) {
  Key(name);
  out_ += '{';
  // A local flag suffices, as Key has already updated first_ for the enclosing level and the parts
  // bypass Key.
  bool first = true;
  for (auto& [k, v] : parts) {
    if (!first) out_ += ',';
    first = false;
    out_ += '"';
    out_ += k;
    out_ += "\":";
    Number(v);
  }
  out_ += '}';
}

void JsonRecordWriter::Vector2(std::string_view name, Vec2& v) {
  Floats(name, {{"x", v.x}, {"y", v.y}});
}
void JsonRecordWriter::Vector3(std::string_view name, Vec3& v) {
  Floats(name, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}
void JsonRecordWriter::Rotation(std::string_view name, Quat& v) {
  Floats(name, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}
void JsonRecordWriter::Colour(std::string_view name, Color& v) {
  Floats(name, {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
}

void JsonRecordWriter::List(std::string_view name, ListSlot& slot) {
  Key(name);
  out_ += '[';
  first_ = true;
  for (std::size_t i = 0; i < slot.Size(); ++i) slot.VisitElement(i, *this);
  out_ += ']';
  // Set by hand because an empty list never reaches Key and would leave the flag true; the next
  // field would then lack its comma, as in "a":[]"b":1.
  first_ = false;
}

void JsonRecordWriter::Record(std::string_view name, RecordSlot& slot) {
  Key(name);
  out_ += '{';
  // The record's first field takes no comma; the reset after the closing brace serves an empty
  // record as it does an empty list.
  first_ = true;
  slot.VisitFields(*this);
  out_ += '}';
  first_ = false;
}

}  // namespace engine
