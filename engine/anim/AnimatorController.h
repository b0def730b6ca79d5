#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// What a track drives on its target object.
enum class TrackProperty : std::int32_t {
  Position,    // local position: 2 values (z kept) or 3
  LocalScale,  // local scale: 2 values (z kept) or 3
  Rotation,    // local rotation: 1 value, degrees about z
  Color,       // "color" animated property: 3 values (alpha 1) or 4
  Active,      // the object's own active flag: 1 value, stepped (no blending)
  FillAmount,  // "fillAmount" animated property: 1 value
  TextColor,   // "color" of the target's text component, else of any component
};

// "position" -> TrackProperty::Position; false for an unknown name.
bool TrackPropertyFromName(std::string_view name, TrackProperty& out);
std::string_view TrackPropertyName(TrackProperty p);

struct AnimationKey {
  float time = 0;
  std::array<float, 4> value{};
};

// Keyframes of one property, sampled linearly between keys (stepped for Active),
// holding the first and last values outside them.
struct AnimationTrack {
  std::string path;  // "" the animated object, else a child path "A/B"
  TrackProperty property = TrackProperty::Position;
  int width = 3;  // values per key
  std::vector<AnimationKey> keys;

  std::array<float, 4> Sample(float time) const;
  // The same, with the index of the key the last sample ended at: clips move
  // forward a little each frame, so the search starts there.
  std::array<float, 4> Sample(float time, std::uint32_t& hint) const;
};

// Calls a named operation when the clip time reaches time.
struct AnimationEvent {
  float time = 0;
  std::string path;       // "" the animated object, else a child path
  std::string operation;  // "Type.Name" or "Name" (engine/scene/Operations.h)
};

struct AnimationClip {
  float length = 0;  // seconds of clip time
  bool loop = false;
  float speed = 1;  // clip seconds per game second
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time, file order among equal times
};

struct StateCondition {
  std::size_t parameter = 0;
  bool value = true;
};

struct StateTransition {
  std::size_t to = 0;
  std::vector<StateCondition> when;  // all must hold
  bool atEnd = false;                // wait for the end of a pass of the clip
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  std::vector<StateTransition> transitions;  // the first that holds is taken
};

struct BoolParameter {
  std::string name;
  bool defaultValue = false;
};

// A state machine of clips, loaded from a JSON resource such as
// "Animation/Let/RectangleMove1":
//
//   {
//     "parameters": {"Tap": false},
//     "defaultState": "Idle",
//     "states": [
//       {"name": "Idle",
//        "clip": {"length": 1.0, "loop": true, "speed": 1,
//                 "tracks": [{"path": "Circle", "property": "localScale",
//                             "keys": [[0, 1, 1], [0.5, 1.2, 1.2], [1, 1, 1]]}],
//                 "events": [{"time": 1.0, "path": "", "operation": "Glint.OnPulse"}]},
//        "transitions": [{"to": "Tap", "when": {"Tap": true}}]},
//       {"name": "Tap", "clip": {"length": 0.3},
//        "transitions": [{"to": "Idle", "when": {"Tap": false}, "atEnd": true}]}
//     ]
//   }
//
// Properties: position, localScale, rotation, color, active, fillAmount,
// textColor. A key is [time, value...]; active keys take true/false or 0/1.
// A transition without "when" is taken unconditionally, which only makes sense
// with "atEnd": true (an unconditional immediate transition is rejected).
class AnimatorController final : public Asset {
 public:
  static constexpr std::string_view kExtension = ".json";
  static std::shared_ptr<AnimatorController> LoadFromFile(const std::filesystem::path& file,
                                                          std::string& error);
  // Parses a controller document; source names it in errors.
  static std::shared_ptr<AnimatorController> Parse(std::string_view text, const std::string& source,
                                                   std::string& error);

  std::vector<BoolParameter> parameters;
  std::vector<AnimatorState> states;
  std::size_t defaultState = 0;

  // Index of the state or parameter with that name, or -1.
  int StateIndex(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;
};

}  // namespace engine
