#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "engine/scene/FieldVisitor.h"

namespace engine {

using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects a document may have. Far above any
// real one (a scene 256 objects deep nests about 520), and low enough that a
// file of nothing but brackets is refused before it is built: built, each
// level costs about eighty times its byte.
inline constexpr std::size_t kMaxJsonNesting = 100000;

struct JsonSyntaxError {
  std::size_t byte = 0;  // 1-based position of the problem
  std::string what;
};

// The 1-based byte at which text nests deeper than kMaxJsonNesting, or 0.
std::size_t JsonNestingPastLimit(std::string_view text);

// Parses a whole document (ordered or not); false with the place and the reason.
template <class J>
bool ParseJson(std::string_view text, J& out, JsonSyntaxError& error) {
  if (const std::size_t at = JsonNestingPastLimit(text)) {
    error = {at, "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects"};
    return false;
  }
  try {
    out = J::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    error = {e.byte, e.what()};
    return false;
  } catch (const nlohmann::json::exception& e) {
    error = {0, e.what()};
    return false;
  }
  return true;
}

// Resolves a reference path of a scene or template file to an object.
using PathResolver = std::function<GameObject*(const std::string& path)>;

// Reads fields from a JSON object. Scene files may leave fields out but may not
// name unknown ones; records (save, level text) must have every field. The first
// problem found is kept, with the place in the document.
class JsonFieldReader final : public FieldVisitor {
 public:
  enum class Mode { Values, Refs };
  struct Options {
    bool requireAll = false;
    bool rejectUnknown = true;
    Mode mode = Mode::Values;
    PathResolver resolve;  // needed in Refs mode
  };

  JsonFieldReader(const Json& object, std::string place, Options options);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // After visiting: reports names in the object that matched no field.
  void CheckUnknown();

  void Bool(std::string_view name, bool& v) override;
  void Int(std::string_view name, std::int32_t& v) override;
  void Float(std::string_view name, float& v) override;
  void String(std::string_view name, std::string& v) override;
  void Vector2(std::string_view name, Vec2& v) override;
  void Vector3(std::string_view name, Vec3& v) override;
  void Rotation(std::string_view name, Quat& v) override;
  void Colour(std::string_view name, Color& v) override;
  void Enum(std::string_view name, std::int32_t& v, const EnumNames* names) override;
  void Ref(std::string_view name, RefSlot& slot) override;
  void Asset(std::string_view name, AssetSlot& slot) override;
  void List(std::string_view name, ListSlot& slot) override;
  void Record(std::string_view name, RecordSlot& slot) override;

  // Value parsers shared with the scene builder; false with error set on failure.
  static bool ReadVec3(const Json& j, Vec3& out, std::string& error);
  static bool ReadQuat(const Json& j, Quat& out, std::string& error);
  static bool ReadColor(const Json& j, Color& out, std::string& error);
  // A JSON number as a finite float; false with error beyond the float range.
  static bool ReadFloat(const Json& j, float& out, std::string& error);

 private:
  // The JSON value for name, or null; an empty name means the list element.
  const Json* Take(std::string_view name);
  bool Fail(std::string_view name, const std::string& what);
  std::string PlaceOf(std::string_view name) const;
  bool ValuesMode() const { return options_.mode == Mode::Values; }

  const Json& object_;
  std::string place_;
  Options options_;
  std::set<std::string, std::less<>> used_;
  std::string error_;
  const Json* element_ = nullptr;  // set while visiting a list element
};

// Writes fields as compact JSON text in field order, floats in their shortest
// round-trip form: the form of the save record and the level text.
class JsonRecordWriter final : public FieldVisitor {
 public:
  std::string Take() { return std::move(out_); }

  void Bool(std::string_view name, bool& v) override;
  void Int(std::string_view name, std::int32_t& v) override;
  void Float(std::string_view name, float& v) override;
  void String(std::string_view name, std::string& v) override;
  void Vector2(std::string_view name, Vec2& v) override;
  void Vector3(std::string_view name, Vec3& v) override;
  void Rotation(std::string_view name, Quat& v) override;
  void Colour(std::string_view name, Color& v) override;
  void Enum(std::string_view name, std::int32_t& v, const EnumNames*) override { Int(name, v); }
  void List(std::string_view name, ListSlot& slot) override;
  void Record(std::string_view name, RecordSlot& slot) override;

  void BeginObject() {
    out_ += '{';
    first_ = true;
  }
  void EndObject() {
    out_ += '}';
    first_ = false;
  }

 private:
  void Key(std::string_view name);
  void Number(float v);
  void Floats(std::string_view name, std::initializer_list<std::pair<const char*, float>> parts);

  std::string out_;
  bool first_ = true;
};

// Whole records: compact JSON text and back.
template <class T>
std::string ToJsonText(T& record) {
  JsonRecordWriter w;
  w.BeginObject();
  record.VisitFields(w);
  w.EndObject();
  return w.Take();
}

// Parses text into record; every field must be present with its type. On failure
// record may be partly written and error names the place.
template <class T>
bool FromJsonText(const std::string& text, T& record, std::string& error) {
  Json doc;
  JsonSyntaxError syntax;
  if (!ParseJson(text, doc, syntax)) {
    error = "not valid JSON: " + syntax.what;
    return false;
  }
  if (!doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  JsonFieldReader reader(doc, "", {true, false, JsonFieldReader::Mode::Values, nullptr});
  record.VisitFields(reader);
  if (!reader.ok()) error = reader.error();
  return reader.ok();
}

}  // namespace engine
