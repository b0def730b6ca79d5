/*
 * Checks, without playing the game, that the content on disk has what the game's code looks up,
 * and returns the first problem as text, or an empty string. CheckGameContent first goes through
 * the obstacle templates, animator controllers, levels and sounds, then has a Checker build the
 * main scene from its file and hold it against the rule tables. The order of the checks matters:
 * Composites() fills the map from element type to component, and Globals() proves the objects that
 * "@Name" anchors stand for. The checks after them follow those anchors without testing for null,
 * so a new rule may only use an anchor that one of the two has proved.
 */
#include "game/GameContentCheck.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Operations.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/enums/Audio.h"
#include "game/enums/LetType.h"
#include "game/levels/LevelConverter.h"
#include "game/levels/LevelModel.h"
#include "game/levels/LevelSupport.h"
#include "game/levels/Pool.h"
#include "game/screens/Menu.h"

namespace {

using engine::Component;
using engine::GameObject;

// ---------------------------------------------------------------------------
// What the game looks up. Each table mirrors lookups in the elements' code;
// a change there belongs here too.
// ---------------------------------------------------------------------------

// A composite takes each of its elements as the first component of that type
// on or below its own object, among active objects. The root ("App") is the
// first active object with the App behaviour.
struct CompositeRule {
  // Either "App" or a type that an earlier row lists among its elements.
  const char* composite;
  std::vector<const char*> elements;
};
// The rows are worked from top to bottom, and each owner is taken from what the rows above have
// found, so a row must stand below the one that lists its composite. CanvasModel, for example, is
// found by the ApplicationModel row before its own row is reached. LevelCompleteController is
// listed under two composites, and both lookups have to succeed.
const CompositeRule kComposites[] = {
    {"App", {"ApplicationModel", "ApplicationView", "ApplicationController"}},
    {"ApplicationModel",
     {"BallModel", "BallDestroyModel", "CanvasModel", "CameraModel", "LevelModel", "PoolModel",
      "SaveModel", "AudioModel", "CheckPointModel", "BlickModel"}},
    {"ApplicationView",
     {"BallView", "BallDestroyView", "CanvasView", "CameraView", "LevelView", "PoolView",
      "AudioView", "CheckPointView", "BlickView"}},
    {"ApplicationController",
     {"SaveController", "BallDestroyController", "BallController", "CanvasController",
      "CameraController", "LevelController", "PoolController", "LevelConverter", "AudioController",
      "CheckPointController", "BlickController", "LevelCompleteController"}},
    {"CanvasModel", {"MenuModel", "GameUIModel", "LevelCompleteModel", "SkipModel"}},
    {"CanvasView", {"MenuView", "GameUIView", "LevelCompleteView", "SkipView"}},
    {"CanvasController",
     {"MenuController", "GameUIController", "LevelCompleteController", "SkipController"}},
    {"GameUIView", {"TimerContinue"}},
};

// Objects looked up across the scene (active objects only), by tag or by
// name, with the component the finder then takes from them (nullptr: none).
struct GlobalRule {
  // True compares key with the object's tag, false with its name.
  bool byTag;
  const char* key;
  const char* component;
};
// The two rows by name also vouch for the anchors "@StartGame" and "@LevelEnd" in the animator and
// event tables. An "@" anchor used below needs its own row here.
const GlobalRule kGlobals[] = {
    {true, "MainCamera", "Camera"},
    {true, "Wall", nullptr},
    {false, "StartGame", "Animator"},
    {false, "LevelEnd", "Animator"},
};

// Below, an anchor is either an element type ("MenuView": the object the
// composites found it on) or "@Name", an object found by name as above.

// A part an element looks up by child path ("" the anchor itself; "*/X": X
// under every direct child), with the component it needs there.
struct PartRule {
  const char* anchor;
  const char* path;
  const char* component;  // nullptr: the object is enough
};
// Under "*" each direct child must satisfy the row: a BlickView object with children A and B is
// checked as A, B, A/Circle and B/Circle. With no children these rows have nothing to refuse, and
// kChildCounts catches that case.
const PartRule kParts[] = {
    {"ApplicationView", "LevelEnd", nullptr},
    {"ApplicationView", "ElectricitySphere", nullptr},
    {"BallView", "", "RigidBody2D"},
    {"MenuView", "", "Animator"},
    {"MenuView", "Volume", "UIImage"},
    {"GameUIView", "Level", nullptr},
    {"GameUIView", "Level/LevelIndicator/TextLevel", "UIText"},
    {"GameUIView", "Infinity/InMenu/TextInfinityMode", nullptr},
    {"GameUIView", "Level/LevelIndicator/ProgressBar/Progress", "UIImage"},
    {"GameUIView", "Infinity/InMenu/BestScore", "UIText"},
    {"GameUIView", "Infinity/InMenu", "Animator"},
    {"GameUIView", "Infinity/Score", "UIText"},
    {"GameUIView", "TryContinue/Timer/Circle", "UIImage"},
    {"GameUIView", "TryContinue", "Animator"},
    {"GameUIView", "TapInContinue", "Animator"},
    {"LevelCompleteView", "LevelNumber", "UIText"},
    {"LevelCompleteView", "Next", nullptr},
    {"SkipView", "Skip", nullptr},
    {"CheckPointView", "", "Animator"},
    {"CheckPointView", "Point", nullptr},
    {"CheckPointView", "BestScore/HighLine", nullptr},
    {"CheckPointView", "BestScore/Text", nullptr},
    {"CheckPointView", "BestScore/AweSome", nullptr},
    {"CheckPointView", "BestScore/NewBest", nullptr},
    {"BallDestroyView", "ParticleForBallDestroy", nullptr},
    {"AudioView", "", "AudioSource"},
    {"BlickView", "*", "Animator"},
    {"BlickView", "*/Circle", nullptr},
};

// A component an element takes from anywhere on or below its object,
// inactive objects included.
struct TreeRule {
  const char* anchor;
  const char* component;
};
// The TextMesh row only asks that a label exists; kSiblings asks where it sits.
const TreeRule kTrees[] = {
    {"BallView", "TrailRenderer"},
    {"CheckPointView", "TextMesh"},
};

// At least this many direct children, which the element walks.
struct ChildCountRule {
  const char* anchor;
  std::size_t minimum;
  // Names the children in the failure message, in brackets after the required number.
  const char* what;
};
const ChildCountRule kChildCounts[] = {
    {"BlickView", 3, "glints"},
    {"BallDestroyView", 2, "groups of pieces and the particle"},
    {"AudioView", 1, "a second sound channel"},
};

// Animator states played and parameters set on an anchor's path ("*": on
// every direct child).
struct AnimatorRule {
  const char* anchor;
  const char* path;
  std::vector<const char*> states;
  std::vector<const char*> parameters;
};
// Whatever the two lists hold, each object a row names must also carry an Animator with a
// controller set. States and parameters are looked up in that controller, so a wrong name is
// reported against the controller's file and not the scene.
const AnimatorRule kAnimators[] = {
    {"@StartGame", "", {"StartGame", "EndGame", "Change"}, {}},
    {"@LevelEnd", "", {"LevelEnd"}, {}},
    {"MenuView", "", {"TapLeft", "TapRight"}, {}},
    {"GameUIView", "TryContinue", {"TryContinue"}, {}},
    {"GameUIView", "Infinity/InMenu", {"InfinityStartGame", "InfinityAnim"}, {}},
    {"CheckPointView", "", {}, {"NewBest"}},
    {"BlickView", "*", {}, {"Tap"}},
};

// An event a state's clip must carry, whose target offers the operation.
struct EventRule {
  const char* anchor;
  const char* path;
  const char* state;
  // Compared as exact text with the event's operation, then asked of the event's target object.
  const char* operation;
  std::optional<float> time;  // where the game's timing depends on it
  const char* why;
};
// The first row pins its event to the very start of the clip, while the second accepts its event
// at whatever time it stands.
const EventRule kEvents[] = {
    {"@StartGame", "", "Change", "StartGame.Change", 0.0f,
     "the mode events must follow the mode button in the same frame"},
    {"GameUIView", "TryContinue", "TryContinue", "TimerContinue.StartOver", std::nullopt,
     "the offer ends only through it"},
};

// Controls: a Button on the path calling the operation on a target that offers it.
struct ControlRule {
  const char* anchor;
  const char* path;
  const char* operation;
};
// MenuView's Volume is also in kParts, so that object needs a UIImage as well as a Button.
const ControlRule kControls[] = {
    {"MenuView", "PlayButton", "MenuController.StartGame"},
    {"MenuView", "ModeButton", "MenuController.ChangeMode"},
    {"MenuView", "Volume", "MenuController.VolumeTrigger"},
    {"MenuView", "RateButton", "MenuController.RateApp"},
    {"GameUIView", "TryContinue/TryContinueButton", "GameUIController.TryContinue"},
    {"LevelCompleteView", "Next", "LevelCompleteController.GoMenu"},
};

// Scene references an element follows; the check says whether it is usable.
struct ReferenceRule {
  const char* element;
  // Used only in the failure message. The function below does the testing, so the two must be kept
  // in step by hand.
  const char* field;
  // Receives a component whose type name equals element, which is what makes the static_cast in
  // each row valid. A row must cast to the type it names.
  std::function<bool(const Component&)> usable;
};
const ReferenceRule kReferences[] = {
    {"MenuView", "circleRight",
     [](const Component& c) { return bool(static_cast<const MenuView&>(c).circleRight); }},
    {"MenuView", "changeMode",
     [](const Component& c) { return bool(static_cast<const MenuView&>(c).changeMode); }},
    {"MenuView", "level",
     [](const Component& c) { return bool(static_cast<const MenuView&>(c).level); }},
    {"MenuView", "infinity",
     [](const Component& c) { return bool(static_cast<const MenuView&>(c).infinity); }},
    {"MenuModel", "volumeOn",
     [](const Component& c) { return bool(static_cast<const MenuModel&>(c).volumeOn); }},
    {"MenuModel", "volumeOff",
     [](const Component& c) { return bool(static_cast<const MenuModel&>(c).volumeOff); }},
    {"LevelConverter", "levelModel (an object with a LevelModel)",
     [](const Component& c) {
       const auto& lc = static_cast<const LevelConverter&>(c);
       // A set reference is not enough here, because the object it points to must itself carry the
       // LevelModel. The first operand keeps an unset reference from being followed.
       return lc.levelModel && lc.levelModel->GetComponent<LevelModel>();
     }},
    {"LevelConverter", "poolModel (an object with a PoolModel)",
     [](const Component& c) {
       const auto& lc = static_cast<const LevelConverter&>(c);
       return lc.poolModel && lc.poolModel->GetComponent<PoolModel>();
     }},
    {"LevelConverter", "Level (the level container)",
     [](const Component& c) { return bool(static_cast<const LevelConverter&>(c).Level); }},
    {"LevelConverter", "Pool (the pool container)",
     [](const Component& c) { return bool(static_cast<const LevelConverter&>(c).Pool); }},
};

// --- placement the activation rules depend on --------------------------------

// The broadcast reaches controllers in scene order; these must react first.
struct OrderRule {
  const char* first;
  const char* then;
  const char* why;
};
// Both types of a row must also be elements of some composite, since Order() uses their positions
// and their objects without testing whether they were found.
const OrderRule kOrder[] = {
    {"BallController", "SaveController", "it reports the level just completed"},
    {"LevelCompleteController", "SaveController", "it shows the level just completed"},
};

// Elements whose work must go on whatever the screen, so they may not sit on
// or below an object the game switches off.
const char* const kAlwaysActive[] = {"BallDestroyController", "CheckPointController",
                                     "BlickController", "AudioController"};
// The elements whose objects the game switches off, and when.
struct SwitchedOff {
  const char* element;
  const char* when;
};
// Apart() pairs each always-active element with each row here. A screen's view and model have rows
// of their own because they may sit on different objects, and being on or below either one is
// refused.
const SwitchedOff kSwitchedOff[] = {
    {"BallDestroyView", "the shatter object is hidden between deaths"},
    {"CheckPointView", "the view's object is switched off at start-up and in Level mode"},
    {"BlickView", "the view's object is switched off at start-up"},
    {"AudioView",
     "the sound player is switched off with the sound, and the end-of-jingle rule runs then"},
    {"BallView", "the ball is hidden at a death"},
    {"LevelConverter", "it is switched off for good at the first start"},
    {"MenuView", "the menu is hidden during a run"},
    {"MenuModel", "the menu is hidden during a run"},
    {"MenuController", "the menu is hidden during a run"},
    {"GameUIView", "the HUD is hidden from a level's completion to the next start"},
    {"GameUIModel", "the HUD is hidden from a level's completion to the next start"},
    {"GameUIController", "the HUD is hidden from a level's completion to the next start"},
    {"LevelCompleteView", "the level-complete screen is hidden until a level is complete"},
    {"LevelCompleteModel", "the level-complete screen is hidden until a level is complete"},
};

// Components that need an object of their own (no other component, no children).
struct AloneRule {
  const char* component;
  const char* why;
};
// Switching an object off stops its other components and its children too. The LevelConverter row
// in kSwitchedOff protects only the always-active elements from that; this rule keeps everything
// else off the object as well.
const AloneRule kAlone[] = {
    {"LevelConverter", "it is switched off for good at the first start"},
};

// Direct children in this order, the first holding the first text found depth first.
struct SiblingRule {
  const char* anchor;
  const char* first;
  const char* then;
  const char* text;
  const char* why;
};
// Point and BestScore are names of direct children, while TextMesh is a component type searched
// for through the whole tree below the anchor.
const SiblingRule kSiblings[] = {
    {"CheckPointView", "Point", "BestScore", "TextMesh",
     "the first world text found depth first is the checkpoint's label"},
};

// The points input scripts tap (the middles of the view's halves), as
// fractions of the view; no control may cover them.
const engine::Vec2 kTapPoints[] = {{0.25f, 0.5f}, {0.75f, 0.5f}};

// Sounds the game requests (Back is declared but never asked for).
const Enums::Audio kSounds[] = {Enums::Audio::EndGame,        Enums::Audio::InGame,
                                Enums::Audio::InGameInfinity, Enums::Audio::NewScore,
                                Enums::Audio::Play,           Enums::Audio::Menu};

// Obstacle controllers the levels and the streamer name.
constexpr int kMoveControllers = 8;
// Both numbers are the last of a series that starts at 1: RectangleMove1 to RectangleMove8, and
// levels 1 to 20.
constexpr int kLevels = 20;

// ---------------------------------------------------------------------------
// The checker over a scene built from the file.
// ---------------------------------------------------------------------------

Component* ComponentOf(const GameObject& obj, std::string_view type) {
  // The name must match exactly, so a component of a derived class with another type name is not
  // found. Callers cast the result to the engine class on the strength of that name.
  for (const auto& c : obj.components())
    if (c->IsAlive() && c->TypeName() == type) return c.get();
  return nullptr;
}

// The way GetComponentInChildren finds: depth first, active objects only.
Component* FindBelow(const GameObject& obj, std::string_view type) {
  // An inactive object ends the search for its whole subtree, so a component below a hidden parent
  // counts as absent. The object itself comes before its children, and one child's subtree is
  // finished before the next child is tried.
  if (!obj.activeInHierarchy()) return nullptr;
  if (Component* c = ComponentOf(obj, type)) return c;
  for (const GameObject* child : obj.children())
    if (Component* c = FindBelow(*child, type)) return c;
  return nullptr;
}

// The same walk without the test for active objects, for parts that may start hidden. Siblings()
// depends on the order: own components first, then the children from first to last, each with
// everything below it.
Component* FindInTree(const GameObject& obj, std::string_view type) {
  if (Component* c = ComponentOf(obj, type)) return c;
  for (const GameObject* child : obj.children())
    if (Component* c = FindInTree(*child, type)) return c;
  return nullptr;
}

std::string Quote(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Serves one run over one scene. A failing check leaves its message in problem_ and returns false.
// The component pointers it collects belong to the scene, so no check may run once TakeScene() has
// given the scene away.
class Checker {
 public:
  Checker(engine::Engine& eng, std::string sceneFile) : eng_(eng), file_(std::move(sceneFile)) {}

  std::string Run(const std::string& sceneName) {
    if (!BuildScene(sceneName)) return problem_;
    // The chain stops at the first failure, so each check can rely on those before it.
    // Composites() has to lead because it fills elements_, Globals() must precede Animators() and
    // Events() for their "@" anchors, and Parts() must precede Siblings(), which takes the named
    // children as present.
    const bool ok = Composites() && Globals() && Parts() && Trees() && ChildCounts() &&
                    References() && Animators() && Events() && Controls() && Order() && Apart() &&
                    Alone() && Siblings() && TapPoints();
    return ok ? std::string() : problem_;
  }
  // The scene as built from its file: the checks only read it.
  std::unique_ptr<engine::Scene> TakeScene() { return std::move(scene_); }

 private:
  // Returns false so that a check can record its message and end in one statement. This form takes
  // the file to blame, which for animator rules is the controller's file; the shorter form below
  // blames the scene file.
  bool Fail(const std::string& file, const std::string& what) {
    problem_ = file + ": " + what;
    return false;
  }
  bool Fail(const std::string& what) { return Fail(file_, what); }

  bool BuildScene(const std::string& sceneName) {
    // With an error code the call does not throw, and a path that cannot be examined is reported
    // as missing.
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec))
      return Fail("missing (the game's scene " + Quote(sceneName) + ")");
    engine::Json doc;
    std::string error;
    if (!engine::ReadJsonFile(file_, engine::file_kinds::kScene, doc, error)) {
      problem_ = error;
      return false;
    }
    scene_ = std::make_unique<engine::Scene>(sceneName);
    engine::ObjectTreeBuilder builder(*scene_, file_, eng_.registry());
    if (!builder.BuildScene(doc)) {
      // Taken over as it is, because the builder's message already starts with the file name and
      // Fail() would put it there twice.
      problem_ = builder.error();
      return false;
    }
    return true;
  }

  // The first active object with the component, in scene order.
  Component* FirstActive(std::string_view type) const {
    // Follows the scene's object list, the same order that OrderOf() counts in, and not the tree
    // below some object.
    for (const auto& obj : scene_->objects())
      if (obj->activeInHierarchy())
        if (Component* c = ComponentOf(*obj, type)) return c;
    return nullptr;
  }
  GameObject* FirstActiveObject(bool byTag, std::string_view key) const {
    // When several active objects share the tag or name, the first in the scene's list is the one
    // that is judged; the others are not looked at.
    for (const auto& obj : scene_->objects())
      if (obj->activeInHierarchy() && (byTag ? obj->tag() : obj->name()) == key) return obj.get();
    return nullptr;
  }

  GameObject* Anchor(std::string_view anchor) const {
    // "@LevelEnd" becomes a search for the first active object named LevelEnd, whereas "MenuView"
    // is looked up among the elements already found. Both give null when there is no match.
    if (anchor.starts_with('@')) return FirstActiveObject(false, anchor.substr(1));
    auto it = elements_.find(std::string(anchor));
    return it == elements_.end() ? nullptr : it->second->gameObject();
  }
  std::string Describe(std::string_view anchor) const {
    GameObject* obj = Anchor(anchor);
    // For messages: the object's quoted path, followed by the element type in brackets. An "@"
    // anchor gets the path alone, and one that cannot be found shows as "?".
    const std::string where = obj ? Quote(obj->Path()) : std::string("?");
    return anchor.starts_with('@') ? where : where + " (" + std::string(anchor) + ")";
  }

  // The objects a rule's path names below an anchor: "" the anchor, "*" each
  // direct child, "*/X" X under each; nullptr entries are missing ones.
  std::vector<std::pair<std::string, GameObject*>> Resolve(GameObject& anchor,
                                                           std::string_view path) const {
    std::vector<std::pair<std::string, GameObject*>> out;
    if (path.empty()) {
      out.emplace_back("", &anchor);
    } else if (path.starts_with('*')) {
      const std::string_view rest = path.size() > 2 ? path.substr(2) : std::string_view();
      for (GameObject* child : anchor.children())
        out.emplace_back(rest.empty() ? child->name() : child->name() + "/" + std::string(rest),
                         rest.empty() ? child : child->FindPath(rest));
    } else {
      out.emplace_back(std::string(path), anchor.FindPath(path));
    }
    return out;
  }

  bool Composites() {
    Component* app = FirstActive("App");
    if (!app) return Fail("no active object with the App component (the game's root)");
    // The root is entered by hand, since each row of the table starts from an owner that is
    // already in the map.
    elements_["App"] = app;
    for (const CompositeRule& rule : kComposites) {
      // Asking count() first keeps operator[] from adding a null entry for a type that was never
      // found.
      Component* owner = elements_.count(rule.composite) ? elements_[rule.composite] : nullptr;
      if (!owner) return Fail(std::string("no ") + rule.composite);
      for (const char* type : rule.elements) {
        // The search begins on the owner's own object, so a composite and its elements may share
        // one object.
        Component* found = FindBelow(*owner->gameObject(), type);
        if (!found)
          return Fail(std::string("no active ") + type + " on or below " +
                      Quote(owner->gameObject()->Path()) + " (where " + rule.composite +
                      " looks for it)");
        // emplace leaves an existing entry alone. LevelCompleteController is found from
        // ApplicationController's object first and from CanvasController's later, and the checks
        // that follow use the first find.
        elements_.emplace(type, found);
      }
    }
    return true;
  }

  bool Globals() {
    for (const GlobalRule& rule : kGlobals) {
      GameObject* obj = FirstActiveObject(rule.byTag, rule.key);
      if (!obj)
        return Fail(std::string("no active object ") + (rule.byTag ? "tagged " : "named ") +
                    Quote(rule.key));
      if (rule.component && !ComponentOf(*obj, rule.component))
        return Fail(Quote(obj->Path()) +
                    (rule.byTag ? std::string(", tagged ") + Quote(rule.key) + "," : "") +
                    " has no " + rule.component);
    }
    return true;
  }

  bool Parts() {
    for (const PartRule& rule : kParts) {
      GameObject* anchor = Anchor(rule.anchor);
      for (const auto& [path, obj] : Resolve(*anchor, rule.path)) {
        if (!obj) return Fail(Describe(rule.anchor) + " has no child " + Quote(path));
        if (rule.component && !ComponentOf(*obj, rule.component))
          return Fail(Quote(obj->Path()) + " has no " + rule.component + " (" + rule.anchor +
                      " uses it)");
      }
    }
    return true;
  }

  bool Trees() {
    for (const TreeRule& rule : kTrees)
      if (!FindInTree(*Anchor(rule.anchor), rule.component))
        return Fail("no " + std::string(rule.component) + " on or below " + Describe(rule.anchor));
    return true;
  }

  bool ChildCounts() {
    for (const ChildCountRule& rule : kChildCounts)
      if (Anchor(rule.anchor)->childCount() < rule.minimum)
        return Fail(Describe(rule.anchor) + " has " +
                    std::to_string(Anchor(rule.anchor)->childCount()) +
                    " children; it needs at least " + std::to_string(rule.minimum) + " (" +
                    rule.what + ")");
    return true;
  }

  bool References() {
    for (const ReferenceRule& rule : kReferences) {
      // An element that no composite lists is searched for among all active objects. If it is
      // nowhere, its rule is passed over, because presence is for Composites() to judge.
      Component* c =
          elements_.count(rule.element) ? elements_[rule.element] : FirstActive(rule.element);
      if (c && !rule.usable(*c))
        return Fail(Describe(rule.element) + ": the reference " + rule.field + " is not set");
    }
    return true;
  }

  // The controller of the animator on obj, or a failure naming what is wrong.
  const engine::AnimatorController* ControllerOf(GameObject& obj, std::string& controllerFile) {
    // Only the object itself is searched, not its children. On failure the message is already
    // recorded when null is returned, so callers just return false.
    auto* animator = static_cast<engine::Animator*>(ComponentOf(obj, "Animator"));
    if (!animator) {
      Fail(Quote(obj.Path()) + " has no Animator");
      return nullptr;
    }
    if (!animator->controller) {
      Fail(Quote(obj.Path()) + " has an Animator without a controller");
      return nullptr;
    }
    // States, parameters and events belong to the controller, so problems with them are reported
    // against this file. It is filled in only when a controller is returned.
    controllerFile = eng_.resources().FileFor(animator->controller.path(), ".json")->string();
    return animator->controller.get();
  }

  bool Animators() {
    for (const AnimatorRule& rule : kAnimators) {
      for (const auto& [path, obj] : Resolve(*Anchor(rule.anchor), rule.path)) {
        if (!obj) return Fail(Describe(rule.anchor) + " has no child " + Quote(path));
        std::string file;
        const engine::AnimatorController* controller = ControllerOf(*obj, file);
        if (!controller) return false;
        // StateIndex() and ParameterIndex() answer an unknown name with a negative number.
        for (const char* s : rule.states)
          if (controller->StateIndex(s) < 0)
            return Fail(file, "no state " + Quote(s) + " (played on " + Quote(obj->Path()) + ")");
        for (const char* p : rule.parameters)
          if (controller->ParameterIndex(p) < 0)
            return Fail(file,
                        "no bool parameter " + Quote(p) + " (set on " + Quote(obj->Path()) + ")");
      }
    }
    return true;
  }

  bool Events() {
    for (const EventRule& rule : kEvents) {
      // The event rules use an empty or a plain path, for which Resolve() gives exactly one entry.
      // A "*" path would not fit here: only the first child would be checked, and an anchor
      // without children would have no front entry.
      GameObject* obj = Resolve(*Anchor(rule.anchor), rule.path).front().second;
      if (!obj) return Fail(Describe(rule.anchor) + " has no child " + Quote(rule.path));
      std::string file;
      const engine::AnimatorController* controller = ControllerOf(*obj, file);
      if (!controller) return false;
      const int index = controller->StateIndex(rule.state);
      if (index < 0) return Fail(file, "no state " + Quote(rule.state));
      const engine::AnimatorState& st = controller->states[static_cast<std::size_t>(index)];
      // If several events of the clip call the operation, the last one in the list is kept, and
      // its target and time are the ones checked.
      const engine::AnimationEvent* event = nullptr;
      for (const auto& e : st.clip.events)
        if (e.operation == rule.operation) event = &e;
      if (!event)
        return Fail(file, "the state " + Quote(rule.state) + " has no event calling " +
                              Quote(rule.operation) + " (" + rule.why + ")");
      // The event's path starts from the object with the Animator; an empty path means that object
      // itself.
      GameObject* target = event->path.empty() ? obj : obj->FindPath(event->path);
      if (!target)
        return Fail(file, "the " + Quote(rule.operation) + " event of the state " +
                              Quote(rule.state) + " targets " + Quote(event->path) + ", which " +
                              Quote(obj->Path()) + " does not have");
      if (!engine::HasOperation(*target, rule.operation))
        return Fail(file, "the " + Quote(rule.operation) + " event of the state " +
                              Quote(rule.state) + " targets " + Quote(target->Path()) +
                              ", which does not offer it");
      // The tolerance absorbs float rounding only: for a required 0 s, an event at 0.0000005 s
      // passes and one at 0.01 s is refused. A rule without a time skips this test.
      if (rule.time && std::abs(event->time - *rule.time) > 1e-6f)
        return Fail(file, "the " + Quote(rule.operation) + " event of the state " +
                              Quote(rule.state) + " is at " + std::to_string(event->time) +
                              " s; it must be at " + std::to_string(*rule.time) + " s (" +
                              rule.why + ")");
    }
    return true;
  }

  bool Controls() {
    for (const ControlRule& rule : kControls) {
      GameObject* obj = Anchor(rule.anchor)->FindPath(rule.path);
      if (!obj) return Fail(Describe(rule.anchor) + " has no control " + Quote(rule.path));
      auto* button = static_cast<engine::Button*>(ComponentOf(*obj, "Button"));
      if (!button) return Fail(Quote(obj->Path()) + " has no Button");
      // The text must be equal in full, so a button wired to some other operation is refused even
      // if its target offers the required one too.
      if (button->operation != rule.operation)
        return Fail(Quote(obj->Path()) + " calls " + Quote(button->operation) + "; it must call " +
                    Quote(rule.operation));
      // A button without a target is taken to call the operation on its own object.
      GameObject* target = button->target ? button->target.get() : obj;
      if (!engine::HasOperation(*target, rule.operation))
        return Fail(Quote(obj->Path()) + " calls " + Quote(rule.operation) + " on " +
                    Quote(target->Path()) + ", which does not offer it");
    }
    return true;
  }

  // Position of a component in the broadcast order (scene order).
  std::optional<std::size_t> OrderOf(std::string_view type) const {
    // Each component takes a number, those on inactive objects included, but only one on an active
    // object can be the answer. If the first object holds X and Y and the second holds Z, then Z
    // is at 2. Two controllers on the same object are therefore ranked by their place in its
    // component list.
    std::size_t i = 0;
    for (const auto& obj : scene_->objects())
      for (const auto& c : obj->components()) {
        if (c->TypeName() == type && obj->activeInHierarchy()) return i;
        ++i;
      }
    return std::nullopt;
  }

  bool Order() {
    // Both positions exist, because Composites() has already found each of these types on an
    // active object.
    for (const OrderRule& rule : kOrder)
      if (*OrderOf(rule.first) > *OrderOf(rule.then))
        return Fail(std::string(rule.first) + " on " +
                    Quote(elements_[rule.first]->gameObject()->Path()) + " must come before " +
                    rule.then + " on " + Quote(elements_[rule.then]->gameObject()->Path()) +
                    " in the scene (" + rule.why + ")");
    return true;
  }

  bool Apart() {
    for (const char* element : kAlwaysActive) {
      GameObject* obj = elements_[element]->gameObject();
      for (const SwitchedOff& off : kSwitchedOff) {
        GameObject* away = Anchor(off.element);
        // An object is inactive as soon as one of its ancestors is, so sitting at whatever depth
        // below the switched-off object is refused, as is sharing it. The reverse is allowed: a
        // switched-off object may hang below an always-active element.
        if (obj == away || obj->IsDescendantOf(away))
          return Fail(std::string(element) + " must not be on or below " + Quote(away->Path()) +
                      " (" + off.element + "): " + off.when);
      }
    }
    return true;
  }

  bool Alone() {
    for (const AloneRule& rule : kAlone) {
      GameObject* obj = elements_[rule.component]->gameObject();
      std::size_t others = 0;
      for (const auto& c : obj->components())
        if (c->TypeName() != rule.component) ++others;
      if (others > 0 || obj->childCount() > 0)
        return Fail(std::string(rule.component) +
                    " needs an object of its own, without other components or children, not " +
                    Quote(obj->Path()) + " (" + rule.why + ")");
    }
    return true;
  }

  bool Siblings() {
    for (const SiblingRule& rule : kSiblings) {
      GameObject* anchor = Anchor(rule.anchor);
      // Parts() has already resolved "Point" and paths through "BestScore" below this anchor, so
      // both names occur among the children and the starting zeros get replaced by real positions.
      std::size_t first = 0, then = 0;
      for (std::size_t i = 0; i < anchor->childCount(); ++i) {
        if (anchor->child(i)->name() == rule.first) first = i;
        if (anchor->child(i)->name() == rule.then) then = i;
      }
      if (first > then)
        return Fail(Quote(rule.first) + " must come before " + Quote(rule.then) + " in " +
                    Describe(rule.anchor) + " (" + rule.why + ")");
      // Being depth first, this reaches a label under Point before one under BestScore. If Point
      // holds none, the hit lies in a later child and the test below fails; a TextMesh on the
      // anchor's own object fails it as well, since that would be found before either.
      Component* text = FindInTree(*anchor, rule.text);
      GameObject* firstObj = anchor->child(first);
      if (!text ||
          !(text->gameObject() == firstObj || text->gameObject()->IsDescendantOf(firstObj)))
        return Fail(Quote(firstObj->Path()) + " needs the first " + rule.text + " of " +
                    Describe(rule.anchor) + " (" + rule.why + ")");
    }
    return true;
  }

  bool TapPoints() {
    auto* canvas = static_cast<engine::Canvas*>(FirstActive("Canvas"));
    // Without an active Canvas the placement is worked out for a view of 1080 by 1920.
    const engine::Vec2 view = canvas ? canvas->referenceResolution : engine::Vec2{1080, 1920};
    for (const auto& obj : scene_->objects()) {
      // Buttons on inactive objects are tested too, as their screen may be shown later in the
      // game.
      if (!ComponentOf(*obj, "Button")) continue;
      const engine::Rect r = engine::ResolveUIPlacement(*obj, view).rect;
      for (const engine::Vec2& p : kTapPoints) {
        // In a view of 1080 by 1920 the two points are (270, 960) and (810, 960), in the same
        // units as the rect resolved against that view above.
        const engine::Vec2 at{p.x * view.x, p.y * view.y};
        if (r.Contains(at))
          return Fail("the control " + Quote(obj->Path()) + " covers the tap point at (" +
                      std::to_string(static_cast<int>(p.x * 100)) + "%, " +
                      std::to_string(static_cast<int>(p.y * 100)) + "%) of the view");
      }
    }
    return true;
  }

  engine::Engine& eng_;
  // The scene's file, named at the start of each message about the scene.
  std::string file_;
  // Owns the objects that elements_ points into. Null until BuildScene() has read the document,
  // and again after TakeScene().
  std::unique_ptr<engine::Scene> scene_;
  // Element type to the component the game's own lookup would arrive at. It is filled by
  // Composites() and owns nothing.
  std::map<std::string, Component*> elements_;
  // Empty until something fails; Run() hands it back only then.
  std::string problem_;
};

// The obstacle kinds, their controllers and the levels: each must load, and a
// kind's root carries its name as tag (the authoring capture reads the kind from it).
std::string CheckTemplates(engine::Engine& eng) {
  engine::Resources& res = eng.resources();
  std::string error;
  // Driven by the enum's own table, so a new obstacle kind needs a template of the same name under
  // Prefabs as soon as it is added there.
  for (const auto& [value, name] : Enums::EnumTable<Enums::LetType>::entries) {
    const std::string path = "Prefabs/" + std::string(name);
    auto tmpl = res.Load<engine::Template>(path, &error);
    if (!tmpl) return error;
    const std::string file = res.FileFor(path, ".json")->string();
    // The tag must equal the enum name letter for letter, which is also the last part of the
    // template's path.
    if (tmpl->root()->tag() != name)
      return file + ": the root is tagged " + Quote(tmpl->root()->tag()) + "; it must be tagged " +
             Quote(name);
    // The Animator has to be on the root itself; one on a child does not count.
    auto* animator = static_cast<engine::Animator*>(ComponentOf(*tmpl->root(), "Animator"));
    if (!animator || !animator->controller)
      return file + ": the root has no Animator with a controller";
  }
  std::vector<std::string> controllers = {"Animation/Let/LetEmpty"};
  for (int i = 1; i <= kMoveControllers; ++i)
    controllers.push_back("Animation/Let/RectangleMove" + std::to_string(i));
  for (const std::string& path : controllers)
    if (!res.Load<engine::AnimatorController>(path, &error)) return error;
  // Loading goes through the same resource path a level number maps to, so a gap in the numbering
  // shows up as a failed load.
  for (int n = 1; n <= kLevels; ++n)
    if (!res.Load<engine::Template>(levels_detail::LevelTemplatePath(n), &error)) return error;
  for (Enums::Audio sound : kSounds) {
    const std::string path = "Sounds/" + Enums::Name(sound);
    // Sounds are only looked for as regular files with the clip extension; their contents are not
    // read here.
    const auto file = *res.FileFor(path, engine::AudioClip::kExtension);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
      return file.string() + ": missing sound " + Quote(path);
  }
  return {};
}

}  // namespace

// The engine's registry must already hold the game's components, since the scene is built with it.
// The scene is handed over through built only when no problem was found; on failure, or when built
// is null, it goes away with the checker.
std::string CheckGameContent(engine::Engine& engine, const std::string& mainScene,
                             std::unique_ptr<engine::Scene>* built) {
  // Templates first: the scene's own nodes may be made from them.
  if (std::string problem = CheckTemplates(engine); !problem.empty()) return problem;
  // No result means the name cannot be turned into a resource path. A valid name whose file does
  // not exist gets past this point and is reported by BuildScene().
  const auto file = engine.resources().FileFor("Scenes/" + mainScene, ".json");
  if (!file) return "scene name " + Quote(mainScene) + " is not a valid resource name";
  Checker checker(engine, file->string());
  std::string problem = checker.Run(mainScene);
  if (problem.empty() && built) *built = checker.TakeScene();
  return problem;
}

// The comparison is exact, so "mainscene" and "Scenes/MainScene" both give false.
bool SceneStartsTheGame(const std::string& scene) {
  return scene == "MainScene" || scene == "Start";
}
