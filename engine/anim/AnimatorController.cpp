/*
 * Turns JSON text into an AnimatorController and evaluates the tracks in it. LoadFromFile reads
 * the text and passes it to Parse, which runs a ControllerReader over the parsed document and
 * returns either a complete controller or nullptr with one error text. The reader turns state and
 * parameter names into indices, so it has to read parameters first, then all state names, then the
 * states' contents. It also leaves keys and events in time order, which Sample and the animator's
 * event cursor depend on.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/platform/BoundedRead.h"
#include "engine/scene/JsonFields.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

struct PropertyName {
  TrackProperty property;
  std::string_view name;
};
// Serves the lookups in both directions and the list of accepted names in ReadTrack's errors. A
// property without an entry here cannot be named in a controller file.
constexpr PropertyName kProperties[] = {
    {TrackProperty::Position, "position"},   {TrackProperty::LocalScale, "localScale"},
    {TrackProperty::Rotation, "rotation"},   {TrackProperty::Color, "color"},
    {TrackProperty::Active, "active"},       {TrackProperty::FillAmount, "fillAmount"},
    {TrackProperty::TextColor, "textColor"},
};

// Value counts a key of the property may carry (after its time).
std::pair<int, int> WidthRange(TrackProperty p) {
  switch (p) {
    case TrackProperty::Position:
    case TrackProperty::LocalScale:
      // The third value is z; with two, the animator keeps the object's own z.
      return {2, 3};
    case TrackProperty::Color:
    case TrackProperty::TextColor:
      // The fourth value may be left out; ReadTrack then fills it with 1.
      return {3, 4};
    default:
      // Rotation, Active and FillAmount carry exactly one value.
      return {1, 1};
  }
}

// "line 3, column 7" for a byte offset into text.
std::string LineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Reads the document; the first problem found is kept with its place.
class ControllerReader {
 public:
  // Read writes straight into out, so after a failure out is partly filled and has to be thrown
  // away, as Parse does.
  explicit ControllerReader(AnimatorController& out) : out_(out) {}
  const std::string& error() const { return error_; }

  bool Read(const Json& doc) {
    if (!doc.is_object()) return Fail("", "a controller must be a JSON object");
    if (!CheckKeys(doc, "", {"parameters", "defaultState", "states"})) return false;
    // Comes before the states because ReadTransition looks up its conditions in out_.parameters.
    if (auto it = doc.find("parameters"); it != doc.end()) {
      if (!it->is_object())
        return Fail("parameters", "expected an object of bool parameters {\"Name\": false}");
      for (const auto& [name, value] : it->items()) {
        if (!value.is_boolean())
          return Fail("parameters." + name, "expected true or false as the default value");
        // The position in this list is the index that transitions store and that the animator uses
        // for its parameter values.
        out_.parameters.push_back({name, value.get<bool>()});
      }
    }
    auto states = doc.find("states");
    if (states == doc.end() || !states->is_array() || states->empty())
      return Fail("states", "expected a non-empty array of states");
    // Names first, so transitions may point forward.
    for (std::size_t i = 0; i < states->size(); ++i) {
      const Json& s = (*states)[i];
      const std::string place = "states[" + std::to_string(i) + "]";
      if (!s.is_object()) return Fail(place, "expected a state object");
      auto name = s.find("name");
      if (name == s.end() || !name->is_string() || name->get<std::string>().empty())
        return Fail(place + ".name", "expected the state's name as a non-empty string");
      // Names must be unique because transitions and defaultState refer to states by name, and
      // StateIndex would only find the first.
      if (out_.StateIndex(name->get<std::string>()) >= 0)
        return Fail(place + ".name", "duplicate state \"" + name->get<std::string>() + "\"");
      // Adds one entry per array element, so index i means the same state in the file and in
      // out_.states. The vector is at full size before ReadState takes references into it.
      out_.states.emplace_back().name = name->get<std::string>();
    }
    for (std::size_t i = 0; i < states->size(); ++i)
      if (!ReadState((*states)[i],
                     "states[" + std::to_string(i) + "] \"" + out_.states[i].name + "\"",
                     out_.states[i]))
        return false;
    auto def = doc.find("defaultState");
    if (def == doc.end()) {
      // The first state is the default; it exists because an empty array was refused above.
      out_.defaultState = 0;
    } else {
      if (!def->is_string()) return Fail("defaultState", "expected a state name");
      const int idx = out_.StateIndex(def->get<std::string>());
      if (idx < 0)
        return Fail("defaultState", "no state named \"" + def->get<std::string>() + "\"");
      out_.defaultState = static_cast<std::size_t>(idx);
    }
    return true;
  }

 private:
  // Returns false so that a check can report and leave in one statement.
  bool Fail(const std::string& place, const std::string& what) {
    if (error_.empty()) error_ = place.empty() ? what : place + ": " + what;
    return false;
  }

  bool CheckKeys(const Json& obj, const std::string& place,
                 std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : obj.items()) {
      (void)value;
      // Unknown fields are errors, so a misspelled optional field is not silently ignored. A field
      // "lenght" in the first state's clip is reported at states[0] "Idle".clip.lenght if that
      // state is called Idle.
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        std::string list;
        for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        return Fail(place.empty() ? key : place + "." + key,
                    "unknown field (expected one of " + list + ")");
      }
    }
    return true;
  }

  bool Number(const Json& j, const std::string& place, const char* what, float& out) {
    // Whole numbers pass as well, but true and false do not; ReadTrack handles those itself for
    // active tracks.
    if (!j.is_number()) return Fail(place, std::string("expected a number: ") + what);
    out = j.get<float>();
    return true;
  }

  bool ReadState(const Json& s, const std::string& place, AnimatorState& state) {
    // "name" is accepted but not read here, since Read has already stored it.
    if (!CheckKeys(s, place, {"name", "clip", "transitions"})) return false;
    // The clip is optional; without one the state keeps the clip it was constructed with.
    if (auto clip = s.find("clip"); clip != s.end()) {
      if (!ReadClip(*clip, place + ".clip", state.clip)) return false;
    }
    if (auto tr = s.find("transitions"); tr != s.end()) {
      if (!tr->is_array()) return Fail(place + ".transitions", "expected an array of transitions");
      for (std::size_t i = 0; i < tr->size(); ++i) {
        StateTransition t;
        if (!ReadTransition((*tr)[i], place + ".transitions[" + std::to_string(i) + "]", t))
          return false;
        state.transitions.push_back(std::move(t));
      }
    }
    return true;
  }

  bool ReadClip(const Json& c, const std::string& place, AnimationClip& clip) {
    if (!c.is_object()) return Fail(place, "expected a clip object");
    if (!CheckKeys(c, place, {"length", "loop", "speed", "tracks", "events"})) return false;
    // Read before the other fields because the loop check and the range check of each event need
    // the length.
    auto length = c.find("length");
    if (length == c.end()) return Fail(place + ".length", "missing: the clip's length in seconds");
    if (!Number(*length, place + ".length", "seconds", clip.length)) return false;
    if (clip.length < 0) return Fail(place + ".length", "must not be negative");
    if (auto loop = c.find("loop"); loop != c.end()) {
      if (!loop->is_boolean()) return Fail(place + ".loop", "expected true or false");
      clip.loop = loop->get<bool>();
    }
    // Animator::Advance treats length 0 as a clip that is already at its end and never counts
    // passes for it, so looping would have no meaning.
    if (clip.loop && clip.length <= 0)
      return Fail(place + ".length", "a looping clip needs a length above 0");
    if (auto speed = c.find("speed"); speed != c.end()) {
      if (!Number(*speed, place + ".speed", "clip seconds per second", clip.speed)) return false;
      // 0 is allowed and holds the clip at its start. Playback only walks forward through the
      // events, so a negative speed has no place in it.
      if (clip.speed < 0) return Fail(place + ".speed", "must not be negative");
    }
    if (auto tracks = c.find("tracks"); tracks != c.end()) {
      if (!tracks->is_array()) return Fail(place + ".tracks", "expected an array of tracks");
      for (std::size_t i = 0; i < tracks->size(); ++i) {
        AnimationTrack t;
        if (!ReadTrack((*tracks)[i], place + ".tracks[" + std::to_string(i) + "]", t)) return false;
        clip.tracks.push_back(std::move(t));
      }
    }
    if (auto events = c.find("events"); events != c.end()) {
      if (!events->is_array()) return Fail(place + ".events", "expected an array of events");
      for (std::size_t i = 0; i < events->size(); ++i) {
        AnimationEvent e;
        if (!ReadEvent((*events)[i], place + ".events[" + std::to_string(i) + "]", clip.length, e))
          return false;
        clip.events.push_back(std::move(e));
      }
      // Events may be listed in any order, but the animator walks them with a cursor and finds its
      // start by binary search. Stable, so events at the same time fire in file order: times 0.5,
      // 0.2, 0.5 become 0.2, then the first 0.5, then the second.
      std::stable_sort(
          clip.events.begin(), clip.events.end(),
          [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return true;
  }

  bool ReadPath(const Json& obj, const std::string& place, std::string& path) {
    auto p = obj.find("path");
    // A missing path is no error and leaves the string as it was; the animator takes an empty one
    // as its own object.
    if (p == obj.end()) return true;
    if (!p->is_string()) return Fail(place + ".path", "expected \"\" or a child path \"A/B\"");
    path = p->get<std::string>();
    return true;
  }

  bool ReadTrack(const Json& t, const std::string& place, AnimationTrack& track) {
    if (!t.is_object()) return Fail(place, "expected a track object");
    if (!CheckKeys(t, place, {"path", "property", "keys"})) return false;
    if (!ReadPath(t, place, track.path)) return false;
    auto prop = t.find("property");
    std::string names;
    for (const auto& p : kProperties) names += (names.empty() ? "" : ", ") + std::string(p.name);
    if (prop == t.end() || !prop->is_string())
      return Fail(place + ".property", "expected one of " + names);
    if (!TrackPropertyFromName(prop->get<std::string>(), track.property))
      return Fail(place + ".property", "unknown property \"" + prop->get<std::string>() +
                                           "\" (expected one of " + names + ")");
    auto keys = t.find("keys");
    if (keys == t.end() || !keys->is_array() || keys->empty())
      return Fail(place + ".keys", "expected a non-empty array of keys [time, value...]");
    const auto [minW, maxW] = WidthRange(track.property);
    for (std::size_t i = 0; i < keys->size(); ++i) {
      const Json& k = (*keys)[i];
      const std::string kp = place + ".keys[" + std::to_string(i) + "]";
      // Describes the expected key for the messages below: "[time, 2 or 3 values]" for position,
      // "[time, 1 values]" for rotation.
      const std::string shape = "[time, " + std::to_string(minW) +
                                (minW == maxW ? "" : " or " + std::to_string(maxW)) + " values]";
      if (!k.is_array() || k.size() < 2) return Fail(kp, "expected " + shape);
      // The time is not counted, so [0.5, 1, 2] has width 2.
      const int width = static_cast<int>(k.size()) - 1;
      if (width < minW || width > maxW)
        return Fail(kp, "expected " + shape + " for " +
                            std::string(TrackPropertyName(track.property)) + ", got " +
                            std::to_string(width) + " values");
      // The first key sets the width for the whole track. Mixed widths are refused because the
      // animator decides by this one number whether the track drives z.
      if (i == 0) track.width = width;
      if (width != track.width)
        return Fail(kp, "every key of a track needs the same number of values as the first (" +
                            std::to_string(track.width) + ")");
      AnimationKey key;
      if (!Number(k[0], kp + "[0]", "the key's time in seconds", key.time)) return false;
      if (key.time < 0) return Fail(kp + "[0]", "a key's time must not be negative");
      // Equal times are allowed and make a jump. With values 0 at 0, 5 at 1, 8 at 1 and 8 at 2,
      // time 0.5 samples 2.5 and time 1 samples 8.
      if (!track.keys.empty() && key.time < track.keys.back().time)
        return Fail(kp + "[0]", "keys must be in time order");
      for (int v = 0; v < width; ++v) {
        const Json& val = k[static_cast<std::size_t>(v) + 1];
        const std::string vp = kp + "[" + std::to_string(v + 1) + "]";
        // Booleans are stored as 1 or 0, which the animator compares with 0.5. Other properties
        // refuse them in Number.
        if (track.property == TrackProperty::Active && val.is_boolean()) {
          key.value[static_cast<std::size_t>(v)] = val.get<bool>() ? 1.0f : 0.0f;
        } else if (!Number(
                       val, vp,
                       track.property == TrackProperty::Active ? "true/false or 1/0" : "a value",
                       key.value[static_cast<std::size_t>(v)])) {
          return false;
        }
      }
      if ((track.property == TrackProperty::Color || track.property == TrackProperty::TextColor) &&
          width == 3)
        key.value[3] = 1;
      track.keys.push_back(key);
    }
    return true;
  }

  bool ReadEvent(const Json& e, const std::string& place, float length, AnimationEvent& ev) {
    if (!e.is_object()) return Fail(place, "expected an event object");
    if (!CheckKeys(e, place, {"time", "path", "operation"})) return false;
    auto time = e.find("time");
    if (time == e.end()) return Fail(place + ".time", "missing: the clip time in seconds");
    if (!Number(*time, place + ".time", "seconds", ev.time)) return false;
    // The exact end is allowed because the animator collects events up to and including the clip's
    // length.
    if (ev.time < 0 || ev.time > length)
      return Fail(place + ".time", "must lie within the clip, 0 to " + std::to_string(length) +
                                       " s (an event outside it would never fire)");
    if (!ReadPath(e, place, ev.path)) return false;
    auto op = e.find("operation");
    if (op == e.end() || !op->is_string() || op->get<std::string>().empty())
      return Fail(place + ".operation", "expected an operation name \"Type.Name\" or \"Name\"");
    // Only checked for being non-empty; whether the operation exists shows when the event fires
    // and CallOperation looks for it.
    ev.operation = op->get<std::string>();
    return true;
  }

  bool ReadTransition(const Json& t, const std::string& place, StateTransition& tr) {
    if (!t.is_object()) return Fail(place, "expected a transition object");
    if (!CheckKeys(t, place, {"to", "when", "atEnd"})) return false;
    auto to = t.find("to");
    if (to == t.end() || !to->is_string())
      return Fail(place + ".to", "expected the target state's name");
    // Finds states listed later in the file too, since Read has stored all names by now. A state
    // may name itself: with atEnd that restarts it, while the animator ignores it as an immediate
    // transition.
    const int idx = out_.StateIndex(to->get<std::string>());
    if (idx < 0) return Fail(place + ".to", "no state named \"" + to->get<std::string>() + "\"");
    tr.to = static_cast<std::size_t>(idx);
    if (auto at = t.find("atEnd"); at != t.end()) {
      if (!at->is_boolean()) return Fail(place + ".atEnd", "expected true or false");
      tr.atEnd = at->get<bool>();
    }
    if (auto when = t.find("when"); when != t.end()) {
      if (!when->is_object())
        return Fail(place + ".when", "expected an object {\"Parameter\": true}");
      for (const auto& [name, value] : when->items()) {
        const int p = out_.ParameterIndex(name);
        if (p < 0) return Fail(place + ".when." + name, "no bool parameter named \"" + name + "\"");
        if (!value.is_boolean()) return Fail(place + ".when." + name, "expected true or false");
        // Conditions are stored by index, so checking them each frame needs no name lookup.
        tr.when.push_back({static_cast<std::size_t>(p), value.get<bool>()});
      }
    }
    // An empty condition list always holds, so an immediate transition like this would leave the
    // state in the first frame it is played.
    if (tr.when.empty() && !tr.atEnd)
      return Fail(place,
                  "a transition without conditions must wait for the clip's end (\"atEnd\": true)");
    return true;
  }

  // Not owned; the controller has to outlive the reader.
  AnimatorController& out_;
  std::string error_;
};

}  // namespace

// out is written only on success. Names must match exactly, including case.
bool TrackPropertyFromName(std::string_view name, TrackProperty& out) {
  for (const auto& p : kProperties)
    if (p.name == name) {
      out = p.property;
      return true;
    }
  return false;
}

std::string_view TrackPropertyName(TrackProperty p) {
  for (const auto& e : kProperties)
    if (e.property == p) return e.name;
  return "?";
}

std::array<float, 4> AnimationTrack::Sample(float time) const {
  // A hint of 0 makes the other overload scan from the first keys, so this one keeps nothing
  // between calls.
  std::uint32_t hint = 0;
  return Sample(time, hint);
}

std::array<float, 4> AnimationTrack::Sample(float time, std::uint32_t& hint) const {
  if (keys.empty()) return {};
  // Times outside the keys hold the nearest end value. Past these two checks there are at least
  // two keys and time lies strictly between the first and the last, so the scan below stops inside
  // the vector.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key after time; keys are few, so a linear scan beats a search. The
  // scan from the hint finds the same key as one from the start whenever the
  // key before the hint is not after time.
  std::size_t i = hint > 0 && hint < keys.size() && keys[hint - 1].time <= time ? hint : 1;
  while (keys[i].time <= time) ++i;
  // Remembers the key after time. A later call with an earlier time, as after a loop, fails the
  // check above and scans from the start.
  hint = static_cast<std::uint32_t>(i);
  const AnimationKey& a = keys[i - 1];
  const AnimationKey& b = keys[i];
  // Active flags step instead of blending: between a key of 1 at time 0 and a key of 0 at time 2,
  // the value stays 1 until time reaches 2.
  if (property == TrackProperty::Active) return a.value;
  const float span = b.time - a.time;
  // With keys of 10 at time 1 and 20 at time 3, time 1.5 gives u 0.25 and the value 12.5.
  const float u = span > 0 ? (time - a.time) / span : 1.0f;
  std::array<float, 4> out{};
  for (std::size_t c = 0; c < 4; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * u;
  return out;
}

// Returns -1 for an unknown name; callers must test for it before turning the result into an
// unsigned index.
int AnimatorController::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              const std::string& source,
                                                              std::string& error) {
  Json doc;
  JsonSyntaxError syntax;
  if (!ParseJson(text, doc, syntax)) {
    // syntax.byte counts from 1 and LineColumn from 0. A 0 stays 0, as subtracting from it would
    // wrap around to a huge offset.
    error = source + ": " + LineColumn(text, syntax.byte > 0 ? syntax.byte - 1 : 0) +
            ": not valid JSON: " + syntax.what;
    return nullptr;
  }
  auto controller = std::make_shared<AnimatorController>();
  ControllerReader reader(*controller);
  if (!reader.Read(doc)) {
    error = source + ": " + reader.error();
    // The partly filled controller is released here, so callers never see one that failed its
    // checks.
    return nullptr;
  }
  return controller;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFromFile(
    const std::filesystem::path& file, std::string& error) {
  std::string text;
  // On failure the error text is left to ReadRegularFile; nothing is added here.
  if (ReadRegularFile(file, file_kinds::kAnimation, text, error) != ReadOutcome::Read)
    return nullptr;
  // The file's path becomes the source that starts each error message from Parse.
  return Parse(text, file.string(), error);
}

}  // namespace engine
