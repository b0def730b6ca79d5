/*
 * Runs a state machine over animation clips: Advance moves the clip time, writes the sampled
 * tracks to the target objects, fires the events that came due and only then takes a transition
 * found at the clip's end. Play and SetBool go through Bind first, so that state_, params_ and
 * tracks_ belong to the controller in bound_. A new state is entered through Enter, which raises
 * epoch_; Advance compares that number around hooks and events and stops when one of them changed
 * the state.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Operations.h"

namespace engine {

namespace {

// A tiny looping clip under a huge frame time must not spin: past this many
// passes in one frame the rest are skipped (their events with them).
constexpr int kMaxPassesPerFrame = 16;

// The binary search needs clip.events sorted by time, which the controller reader takes care of.
// With events at 0, 0.5 and 1, a time of 0.5 gives index 1, so an event exactly at the start time
// still fires; a time past the last event gives events.size().
std::size_t FirstEventAtOrAfter(const AnimationClip& clip, float time) {
  auto it = std::lower_bound(clip.events.begin(), clip.events.end(), time,
                             [](const AnimationEvent& e, float t) { return e.time < t; });
  return static_cast<std::size_t>(it - clip.events.begin());
}

}  // namespace

// --- state ------------------------------------------------------------------

const AnimatorState* Animator::state() const {
  if (!bound_ || state_ < 0) return nullptr;
  return &bound_->states[static_cast<std::size_t>(state_)];
}

void Animator::Bind() {
  // Compares pointers: setting the same controller object again keeps the playing state, while
  // another object with equal contents starts over.
  if (controller.shared() != bound_) {
    bound_ = controller.shared();
    Restart();
  }
}

void Animator::Restart() {
  // One entry per parameter in the controller's order, so the indices from ParameterIndex and
  // those stored in transitions address params_ directly.
  params_.clear();
  if (bound_)
    for (const auto& p : bound_->parameters) params_.push_back(p.defaultValue ? 1 : 0);
  if (bound_) {
    Enter(bound_->defaultState, 0);
  } else {
    // With no controller there is no state to enter, but the epoch still rises so that an Advance
    // in progress notices and stops.
    state_ = -1;
    ++epoch_;
    tracks_.clear();
  }
}

// Needs bound_ set and a valid index; callers check both. No pose is written here, the next
// Advance does that.
void Animator::Enter(std::size_t state, float normalizedTime) {
  state_ = static_cast<int>(state);
  ++epoch_;
  passes_ = 0;
  atEnd_ = false;
  const AnimationClip& clip = bound_->states[state].clip;
  // std::clamp would let a NaN through, so anything not finite becomes 0 first. For a clip of
  // length 2, 0.25 starts at time 0.5.
  const float n = std::clamp(std::isfinite(normalizedTime) ? normalizedTime : 0.0f, 0.0f, 1.0f);
  time_ = clip.length * n;
  eventCursor_ = FirstEventAtOrAfter(clip, time_);
  // Drops the previous state's targets and key hints, whose indices mean nothing for the new
  // clip's tracks.
  tracks_.assign(clip.tracks.size(), TrackRun{});
}

void Animator::OnActivated() {
  // Set directly instead of through Bind, which would do nothing for an unchanged controller and
  // so leave the old state in place.
  bound_ = controller.shared();
  Restart();
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller.Set(std::move(c));
  bound_ = controller.shared();
  Restart();
}

std::string Animator::controllerName() const {
  return controller ? controller->name() : std::string();
}

// --- run-time API -----------------------------------------------------------

void Animator::Play(std::string_view name) {
  Bind();
  if (!bound_) {
    Log::Error("animator on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) +
               "\" has no controller; cannot play \"" + std::string(name) + "\"");
    return;
  }
  const int idx = bound_->StateIndex(name);
  if (idx < 0) {
    Log::Error("animator on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) +
               "\": controller \"" + controllerName() + "\" has no state \"" + std::string(name) +
               "\"; it keeps playing \"" + std::string(currentState()) + "\"");
    return;
  }
  // Also holds when a non-looping clip already sits at its end: this overload does not replay it,
  // the one with normalizedTime does.
  if (idx == state_) return;
  Enter(static_cast<std::size_t>(idx), 0);
}

void Animator::Play(std::string_view name, int layer, float normalizedTime) {
  Bind();
  const std::string where =
      "animator on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) + "\"";
  if (layer != 0 && layer != -1) {
    Log::Error(where + ": no layer " + std::to_string(layer) +
               " (only layer 0 exists); cannot play \"" + std::string(name) + "\"");
    return;
  }
  if (!bound_) {
    Log::Error(where + " has no controller; cannot play \"" + std::string(name) + "\"");
    return;
  }
  const int idx = bound_->StateIndex(name);
  if (idx < 0) {
    Log::Error(where + ": controller \"" + controllerName() + "\" has no state \"" +
               std::string(name) + "\"; it keeps playing \"" + std::string(currentState()) + "\"");
    return;
  }
  // There is no comparison with state_ here, so naming the playing state restarts it and resets
  // its events. Enter clamps normalizedTime.
  Enter(static_cast<std::size_t>(idx), normalizedTime);
}

void Animator::SetBool(std::string_view name, bool value) {
  Bind();
  const int idx = bound_ ? bound_->ParameterIndex(name) : -1;
  if (idx < 0) {
    Log::Error("animator on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) +
               "\": controller \"" + controllerName() + "\" has no bool parameter \"" +
               std::string(name) + "\"");
    return;
  }
  // Only stores the value; transitions look at it in the next Advance. A parameter set to true and
  // back to false between two frames therefore triggers nothing.
  params_[static_cast<std::size_t>(idx)] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
  if (controller.shared() != bound_) {
    // Not bound yet: the new controller's defaults are what Bind would set.
    const int idx = controller ? controller->ParameterIndex(name) : -1;
    // An unknown name reads as false without a log entry, unlike in SetBool.
    return idx >= 0 && controller->parameters[static_cast<std::size_t>(idx)].defaultValue;
  }
  const int idx = bound_ ? bound_->ParameterIndex(name) : -1;
  return idx >= 0 && params_[static_cast<std::size_t>(idx)] != 0;
}

std::string_view Animator::currentState() const {
  // A const method cannot call Bind, so it answers with the default state that Bind would enter.
  if (controller.shared() != bound_)
    return controller ? std::string_view(controller->states[controller->defaultState].name)
                      : std::string_view();
  const AnimatorState* st = state();
  return st ? std::string_view(st->name) : std::string_view();
}

float Animator::normalizedTime() const {
  if (controller.shared() != bound_) return 0;
  const AnimatorState* st = state();
  if (!st) return 0;
  const AnimationClip& clip = st->clip;
  // A clip of length 0 counts as ended, which also avoids dividing by zero below.
  if (clip.length <= 0) return 1;
  // With length 2, three completed passes and time_ 0.5 the result is 3.25.
  if (clip.loop) return static_cast<float>(passes_) + time_ / clip.length;
  return std::min(1.0f, time_ / clip.length);
}

bool Animator::Holds(const StateTransition& t) const {
  // Every condition must match. An empty list holds, which is how an atEnd transition without
  // conditions is taken.
  for (const auto& c : t.when)
    if ((params_[c.parameter] != 0) != c.value) return false;
  return true;
}

// --- the frame --------------------------------------------------------------

void Animator::ReportOnce(const std::string& message) {
  // The whole text is the key, so the same problem in a state of another name is reported again.
  // Restart does not clear the list.
  if (std::find(reported_.begin(), reported_.end(), message) != reported_.end()) return;
  reported_.push_back(message);
  Log::Error(message);
}

GameObject* Animator::ResolvePath(const AnimatorState& st, const std::string& path) {
  GameObject* target = path.empty() ? gameObject() : gameObject()->FindPath(path);
  if (!target)
    ReportOnce("animator on \"" + gameObject()->Path() + "\" (controller \"" + controllerName() +
               "\", state \"" + st.name + "\"): no child \"" + path + "\"");
  return target;
}

GameObject* Animator::TargetOf(const AnimatorState& st, std::size_t track) {
  Handle<GameObject>& target = tracks_[track].target;
  // A handle that yields null is looked up again by path on each call, so a child that appears
  // later is picked up without entering the state anew.
  if (GameObject* known = target.get()) return known;
  target = ResolvePath(st, st.clip.tracks[track].path);
  return target.get();
}

void Animator::ApplyTrack(const AnimationTrack& track, std::uint32_t& key, GameObject& target,
                          float time) {
  // Sample also moves key forward, so the next frame's search starts near this position.
  const std::array<float, 4> v = track.Sample(time, key);
  Transform& tf = target.transform();
  switch (track.property) {
    case TrackProperty::Position: {
      const Vec3 cur = tf.localPosition();
      // A track with two values leaves z alone: a sample of 1, 2 on an object at z 5 gives (1, 2,
      // 5).
      const Vec3 p{v[0], v[1], track.width == 3 ? v[2] : cur.z};
      // Unchanged values are not written, so still objects keep their transform
      // version (physics skips bodies that did not move).
      if (!(p == cur)) tf.SetLocalPosition(p);
      break;
    }
    case TrackProperty::LocalScale: {
      const Vec3 cur = tf.localScale();
      const Vec3 s{v[0], v[1], track.width == 3 ? v[2] : cur.z};
      if (!(s == cur)) tf.SetLocalScale(s);
      break;
    }
    case TrackProperty::Rotation: {
      const Quat q = Quat::FromEulerZ(v[0]);
      if (!(q == tf.localRotation())) tf.SetLocalRotation(q);
      break;
    }
    case TrackProperty::Active:
      target.SetActive(v[0] >= 0.5f);
      break;
    case TrackProperty::Color:
    case TrackProperty::TextColor:
    case TrackProperty::FillAmount: {
      const bool fill = track.property == TrackProperty::FillAmount;
      const std::string_view prop = fill ? "fillAmount" : "color";
      const std::span<const float> value(v.data(), fill ? 1 : 4);
      // At most one component takes the value. For textColor the first round asks only components
      // with "Text" in their type name; if none accepts, the second round asks all live ones in
      // order.
      bool taken = false;
      // textColor prefers the object's text component over, say, an image beside it.
      if (track.property == TrackProperty::TextColor)
        for (const auto& c : target.components())
          if (c->IsAlive() && c->TypeName().find("Text") != std::string_view::npos &&
              c->SetAnimatedProperty(prop, value)) {
            taken = true;
            break;
          }
      if (!taken)
        for (const auto& c : target.components())
          if (c->IsAlive() && c->SetAnimatedProperty(prop, value)) {
            taken = true;
            break;
          }
      if (!taken)
        ReportOnce("animator on \"" + gameObject()->Path() + "\" (controller \"" +
                   controllerName() + "\"): no component of \"" + target.Path() +
                   "\" takes the animated property \"" + std::string(prop) + "\"");
      break;
    }
  }
}

void Animator::Advance(float deltaTime) {
  Bind();
  if (state_ < 0 || !gameObject()) return;
  // Taken before the first hook runs (an active flag switched, an event),
  // which may swap the controller away or destroy this animator; until then
  // nothing can, and most frames run no hook.
  std::shared_ptr<const AnimatorController> keep;
  Handle<Animator> self;
  bool guarded = false;
  auto guard = [&] {
    if (guarded) return;
    // Holds the controller alive, because st, clip and the pointers in due_ refer into it even
    // after a hook has set another one.
    keep = bound_;
    self = Handle<Animator>(this);
    guarded = true;
  };
  auto gone = [&] { return guarded && !self; };

  // Immediate transitions see the parameters as the frame's steps left them.
  for (const auto& t : bound_->states[static_cast<std::size_t>(state_)].transitions)
    if (!t.atEnd && static_cast<int>(t.to) != state_ && Holds(t)) {
      // One immediate transition per frame at most, and the first in list order that holds wins.
      // The new state then advances by this frame's full deltaTime.
      Enter(t.to, 0);
      break;
    }

  const AnimatorState& st = bound_->states[static_cast<std::size_t>(state_)];
  const AnimationClip& clip = st.clip;
  // Read after the transition above, so that only state changes made by hooks or events make it
  // differ.
  const std::uint64_t epoch = epoch_;
  due_.clear();
  // The cursor moves past each collected event, so it cannot come due twice in one pass.
  auto collect = [&](float upTo) {
    while (eventCursor_ < clip.events.size() && clip.events[eventCursor_].time <= upTo)
      due_.push_back(&clip.events[eventCursor_++]);
  };
  auto endTransition = [&]() -> int {
    for (const auto& t : st.transitions)
      if (t.atEnd && Holds(t)) return static_cast<int>(t.to);
    return -1;
  };

  int pending = -1;
  // A clip of length 0 fires its events once, since the cursor stays past them, and checks its end
  // transitions every frame.
  if (clip.length <= 0) {
    collect(0);
    atEnd_ = true;
    pending = endTransition();
  } else {
    time_ += deltaTime * clip.speed;
    // One turn per pass touched. With length 1, time_ 2.1 collects events up to 1 twice, then up
    // to 0.1, and leaves passes_ raised by 2 and time_ near 0.1.
    for (int pass = 1;; ++pass) {
      collect(std::min(time_, clip.length));
      if (time_ < clip.length) break;
      // This pass ends in this frame.
      pending = endTransition();
      if (!clip.loop || pending >= 0) {
        // Holds the end pose for this frame. Time beyond the end is dropped, not carried into the
        // next state; a non-looping clip arrives here again each frame.
        time_ = clip.length;
        atEnd_ = !clip.loop;
        break;
      }
      time_ -= clip.length;
      ++passes_;
      eventCursor_ = 0;
      if (pass >= kMaxPassesPerFrame && time_ >= clip.length) {
        // Skips whole passes at once: 5.5 left at length 1 adds 5 to passes_ and keeps 0.5, whose
        // events the next turn still collects.
        const float skipped = std::floor(time_ / clip.length);
        passes_ += static_cast<std::uint32_t>(skipped);
        time_ -= skipped * clip.length;
      }
    }
  }

  // The frame's values, then the events, so an event sees the pose of its time.
  for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    if (track.property == TrackProperty::Active) continue;
    if (GameObject* target = TargetOf(st, i)) ApplyTrack(track, tracks_[i].key, *target, time_);
  }
  // Active flags last: switching an object may run hooks that change anything.
  for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    if (track.property != TrackProperty::Active) continue;
    guard();
    if (GameObject* target = TargetOf(st, i)) ApplyTrack(track, tracks_[i].key, *target, time_);
    // A switched object may have destroyed this animator, entered another state or deactivated its
    // object. In each case the remaining flags, events and pending transition are dropped. gone()
    // is asked first, before members are read.
    if (gone() || epoch_ != epoch || !gameObject()->activeInHierarchy()) return;
  }

  if (!due_.empty()) guard();
  for (std::size_t i = 0; i < due_.size(); ++i) {
    // Asked again before each event, since the one before may have changed the same things.
    if (gone() || epoch_ != epoch || !gameObject()->activeInHierarchy()) return;
    const AnimationEvent& ev = *due_[i];
    GameObject* target = ev.path.empty() ? gameObject() : gameObject()->FindPath(ev.path);
    if (!target) {
      ReportOnce("animator on \"" + gameObject()->Path() + "\" (controller \"" + controllerName() +
                 "\", state \"" + st.name + "\"): event \"" + ev.operation +
                 "\" names no child \"" + ev.path + "\"");
      continue;
    }
    const std::string operation = ev.operation;
    const std::string stateName = st.name;
    std::string error;
    // If the operation also destroyed the animator, the failure is not reported, as the message
    // needs its object's path.
    if (!CallOperation(*target, operation, &error) && !gone())
      ReportOnce("animator on \"" + gameObject()->Path() + "\" (controller \"" + controllerName() +
                 "\", state \"" + stateName + "\"): event: " + error);
  }
  if (gone() || epoch_ != epoch || !gameObject()->activeInHierarchy()) return;
  // Entered last, so events ran in the old state with its end pose. If an event entered a state
  // itself, the check above lets that choice win.
  if (pending >= 0) Enter(static_cast<std::size_t>(pending), 0);
}

}  // namespace engine
