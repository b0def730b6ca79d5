// The shipped obstacle content, loaded from the real content folder: the
// single-obstacle templates, the obstacle animation controllers and the twenty
// level templates, checked for what the streamer, the moving obstacles and the
// authoring tools rely on.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Backends.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Template.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameComponents.h"
#include "game/enums/LetType.h"
#include "game/levels/Movement.h"
#include "tests/support/TestSupport.h"

namespace {

// Lowest and highest height at which a level may place an obstacle, both ends included.
constexpr float kLevelBottom = 0;
constexpr float kLevelTop = 50;
// The ball starts at the origin; nothing may sit in its first hop.
constexpr float kStartClear = 4;
// Levels are numbered from 1 up to and including this value.
constexpr int kLevelCount = 20;

// A headless engine over the real content with every game component known.
struct ContentEngine {
  static engine::EngineConfig Config() {
    engine::EngineConfig config;
    config.contentRoot = TAPCLIMB_CONTENT;
    return config;
  }
  // Component types are registered before anything can be loaded, because a Load needs an object
  // whose constructor has finished.
  ContentEngine() : h(Config()) {
    RegisterGameComponents(h.engine->registry());
    engine::AddEngineSystems(*h.engine);
  }
  // A failed load is recorded together with the loader's own message, but the test runs on and
  // gets a null pointer. Callers therefore assert the result before they use it.
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    std::string error;
    auto asset = h.engine->resources().Load<T>(path, &error);
    EXPECT_TRUE(asset) << error;
    return asset;
  }
  testing_support::HeadlessEngine h;
};

// Taken from the enum's table, so a kind added there gets its own template test and has to appear
// in a level without any change here.
std::vector<std::string> KindNames() {
  std::vector<std::string> out;
  for (const auto& [value, name] : Enums::EnumTable<Enums::LetType>::entries)
    out.emplace_back(name);
  return out;
}

bool IsKindName(const std::string& tag) {
  return Enums::Parse<Enums::LetType>(tag).has_value();
}

// The number is not padded: 7 gives "Prefabs/Levels/Level7".
std::string LevelPath(int n) {
  return "Prefabs/Levels/Level" + std::to_string(n);
}

// This controller plays a clip without tracks, as ObstacleAnimation checks, so an obstacle that
// uses it counts as standing still.
bool IsEmptyController(const engine::Animator& a) {
  return a.controllerName() == "LetEmpty";
}

// What every obstacle root must offer wherever it is used; each problem found
// is added, naming the obstacle.
void CheckObstacle(const engine::GameObject& obj, const std::string& where,
                   std::vector<std::string>& problems) {
  // Problems are collected instead of asserted, so one run lists everything that is wrong with an
  // obstacle or a whole level.
  auto problem = [&](const std::string& what) { problems.push_back(where + ": " + what); };
  const auto* animator = obj.GetComponent<engine::Animator>();
  // A part turned inside an unevenly scaled obstacle would be drawn sheared
  // and collide with a different shape than it shows.
  const engine::Vec3 scale = obj.transform().localScale();
  // Only x and y matter, since the shapes lie in that plane.
  const bool uneven = scale.x != scale.y;
  if (!animator || !animator->controller) {
    problem("no Animator with a controller");
  } else {
    // Goes through the tracks of all states, not just those of the default one.
    for (const engine::AnimatorState& st : animator->controller->states)
      for (const engine::AnimationTrack& track : st.clip.tracks) {
        // An empty path means the obstacle's own root, which always exists and has no part name to
        // look up.
        if (track.path.empty()) continue;
        // A track whose path names no part would leave the obstacle standing still.
        if (!obj.FindPath(track.path))
          problem("controller \"" + animator->controllerName() + "\" animates \"" + track.path +
                  "\", which is no part of it");
        else if (uneven && track.property == engine::TrackProperty::Rotation)
          problem("controller \"" + animator->controllerName() + "\" turns \"" + track.path +
                  "\" inside an unevenly scaled obstacle");
      }
  }
  // Parts are the direct children of the root; the checks below do not go deeper.
  if (obj.children().empty()) problem("no coloured parts");
  for (const engine::GameObject* part : obj.children()) {
    const std::string partWhere = "part \"" + part->name() + "\"";
    if (uneven && part->transform().localRotation() != engine::Quat::Identity())
      problem(partWhere + " is turned inside an unevenly scaled obstacle");
    if (!part->GetComponent<engine::SpriteRenderer>())
      problem(partWhere + " has no SpriteRenderer");
    // Asked for by the base type, so a part may use a collider of another shape than its
    // neighbour.
    const auto* collider = part->GetComponent<engine::Collider2D>();
    if (!collider) {
      problem(partWhere + " has no collider");
      // Without a collider there is no shape to build, but the remaining parts are still checked.
      continue;
    }
    std::vector<engine::ColliderPiece2D> pieces;
    std::string error;
    // Building the pieces shows whether physics can use the shape at all; the reason it gives for
    // a refusal goes into the list.
    if (!collider->BuildPieces(pieces, error)) problem(partWhere + ": " + error);
  }
  const auto* movement = obj.GetComponent<Movement>();
  const auto* body = obj.GetComponent<engine::RigidBody2D>();
  if (movement) {
    // Only a dynamic body takes up the launch, so a body of another type is reported just like a
    // missing one.
    if (!body || body->bodyType() != engine::BodyType2D::Dynamic)
      problem("moves but has no dynamic RigidBody2D");
    const engine::Vec3 local = obj.transform().localPosition();
    const engine::Vec2 pos = movement->dataMovement.pos;
    // The launch position repeats the obstacle's local position and must match it exactly in x and
    // y: an obstacle at (1.5, 12.25) needs a pos of (1.5, 12.25). After moving an obstacle in a
    // template, its pos has to be changed too.
    if (pos.x != local.x || pos.y != local.y)
      problem("launch position (" + std::to_string(pos.x) + ", " + std::to_string(pos.y) +
              ") is not its position (" + std::to_string(local.x) + ", " + std::to_string(local.y) +
              ")");
    if (movement->dataMovement.power <= 0) problem("moves but is launched with no power");
  } else if (body) {
    // The pair is checked both ways: Movement needs a body, and a body needs Movement.
    problem("has a RigidBody2D but no Movement to launch it");
  }
}

// Each line begins with a line break and an indent, so the list starts below the failure message.
// An empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// --- single-obstacle templates ----------------------------------------------

class ObstacleTemplate : public testing::TestWithParam<std::string> {};

TEST_P(ObstacleTemplate, IsACompleteObstacleOfItsKind) {
  ContentEngine ce;
  const std::string kind = GetParam();
  auto tmpl = ce.Load<engine::Template>("Prefabs/" + kind);
  ASSERT_TRUE(tmpl);
  // Refers into the loaded template, which tmpl keeps alive until the end of the test.
  const engine::GameObject& root = *tmpl->root();
  EXPECT_EQ(root.tag(), kind);
  std::vector<std::string> problems;
  CheckObstacle(root, "Prefabs/" + kind, problems);
  EXPECT_TRUE(problems.empty()) << Join(problems);

  const bool moving = root.GetComponent<Movement>() != nullptr;
  const bool namedMoving = kind.ends_with("Movement");
  // Compares both ways: a kind named Movement must have the component, and a kind without that
  // ending must not.
  EXPECT_EQ(moving, namedMoving) << "only the *Movement kinds move";
  if (moving) {
    // Thrown obstacles fly through walls and other obstacles; a contact with
    // the ball still ends the run.
    for (const engine::GameObject* part : root.children())
      if (const auto* c = part->GetComponent<engine::Collider2D>()) {
        // A part without a collider is passed over here because CheckObstacle has already reported
        // it.
        EXPECT_TRUE(c->isTrigger()) << kind << " part " << part->name();
      }
  }
}

// The kind names serve directly as test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ObstacleTemplate, testing::ValuesIn(KindNames()),
                         [](const auto& info) { return info.param; });

// --- animation controllers --------------------------------------------------

std::vector<std::string> ControllerNames() {
  // Gives LetEmpty and RectangleMove1 to RectangleMove8. A new controller has to be added here by
  // hand, unlike the obstacle kinds.
  std::vector<std::string> out{"LetEmpty"};
  for (int i = 1; i <= 8; ++i) out.push_back("RectangleMove" + std::to_string(i));
  return out;
}

class ObstacleAnimation : public testing::TestWithParam<std::string> {};

// Checks that the default state repeats without end: its clip loops, has a length above zero and
// offers no transition to another state. Clips that move something must also close smoothly and
// leave the root in place.
TEST_P(ObstacleAnimation, LoopsForever) {
  ContentEngine ce;
  const std::string name = GetParam();
  auto controller = ce.Load<engine::AnimatorController>("Animation/Let/" + name);
  ASSERT_TRUE(controller);
  ASSERT_FALSE(controller->states.empty());
  // defaultState is an index into the states, so the list has to be known not to be empty first.
  const engine::AnimatorState& st = controller->states[controller->defaultState];
  EXPECT_TRUE(st.clip.loop);
  EXPECT_GT(st.clip.length, 0);
  EXPECT_TRUE(st.transitions.empty()) << "an obstacle never leaves its pattern";
  if (name == "LetEmpty") {
    EXPECT_TRUE(st.clip.tracks.empty());
    // The checks below need tracks, which this clip must not have.
    return;
  }
  ASSERT_FALSE(st.clip.tracks.empty());
  for (const engine::AnimationTrack& track : st.clip.tracks) {
    // Only positions and rotations may be animated; a track that changed a part's scale, for
    // example, fails here.
    EXPECT_TRUE(track.property == engine::TrackProperty::Position ||
                track.property == engine::TrackProperty::Rotation)
        << name << " track \"" << track.path << "\"";
    // The streamer places the obstacle's root; moving it would undo that.
    EXPECT_FALSE(track.path.empty() && track.property == engine::TrackProperty::Position)
        << name << " moves the obstacle's root";
    // A loop that ends where it starts shows no jump.
    ASSERT_GE(track.keys.size(), 2u);
    const auto first = track.Sample(0);
    const auto last = track.Sample(st.clip.length);
    // The width is the number of values in each key, and each of them has to come back to its
    // start.
    for (int i = 0; i < track.width; ++i) {
      const float a = first[static_cast<std::size_t>(i)];
      const float b = last[static_cast<std::size_t>(i)];
      // Angles are compared modulo a full turn: a track from 0 to 360 degrees gives a remainder of
      // 0 and passes, one from 0 to 180 leaves 180 and fails. Positions have to match as they are.
      const float diff =
          track.property == engine::TrackProperty::Rotation ? std::remainder(a - b, 360.0f) : a - b;
      EXPECT_NEAR(diff, 0, 1e-3) << name << " track \"" << track.path << "\" value " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Controllers, ObstacleAnimation, testing::ValuesIn(ControllerNames()),
                         [](const auto& info) { return info.param; });

// --- level templates --------------------------------------------------------

class LevelTemplate : public testing::TestWithParam<int> {};

// Checks each level as a whole and each of its children as an obstacle. The root must have no
// offset, turn or scale, because the heights below are read as local positions and would otherwise
// not be heights in the level.
TEST_P(LevelTemplate, IsAColumnOfCompleteObstacles) {
  ContentEngine ce;
  const std::string path = LevelPath(GetParam());
  auto tmpl = ce.Load<engine::Template>(path);
  ASSERT_TRUE(tmpl);
  const engine::GameObject& root = *tmpl->root();
  const engine::Transform& rt = root.transform();
  EXPECT_EQ(rt.localPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(rt.localRotation(), engine::Quat::Identity());
  EXPECT_EQ(rt.localScale(), (engine::Vec3{1, 1, 1}));
  ASSERT_FALSE(root.children().empty());

  std::vector<std::string> problems;
  for (const engine::GameObject* child : root.children()) {
    const std::string where = path + " child \"" + child->name() + "\"";
    const engine::Vec3 p = child->transform().localPosition();
    // Written as a negated range so that a height that is not a number is reported too.
    if (!(p.y >= kLevelBottom && p.y <= kLevelTop))
      problems.push_back(where + ": height " + std::to_string(p.y) + " outside the level");
    // A height of 3.9 is reported here. Exactly 4 passes this check but fails the next one as a
    // whole number, while 4.5 passes both.
    if (p.y < kStartClear) problems.push_back(where + ": in the start area");
    // The streamer nudges an obstacle lying exactly on the best-score line.
    if (p.y == std::round(p.y)) problems.push_back(where + ": sits at a whole-number height");
    if (p.z != 0) problems.push_back(where + ": z is not 0");
    if (child->tag() == "SideSpike") {
      // The sign of x tells which side the spike belongs to, and zero has none.
      if (p.x == 0) problems.push_back(where + ": a side spike at x = 0 has no side");
    } else if (!IsKindName(child->tag())) {
      problems.push_back(where + ": tag \"" + child->tag() + "\" names no obstacle kind");
    }
    // Runs the same checks as for the single templates, since a level holds its own obstacles with
    // their own positions and controllers.
    CheckObstacle(*child, where, problems);
  }
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

std::vector<int> LevelNumbers() {
  std::vector<int> out;
  for (int n = 1; n <= kLevelCount; ++n) out.push_back(n);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTemplate, testing::ValuesIn(LevelNumbers()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// What a level offers, for the tests over all of them.
struct LevelSummary {
  // Counts all children of the level, side spikes included. The other three counts may overlap,
  // because one obstacle can be both animated and moving.
  int obstacles = 0;
  int animated = 0;
  int moving = 0;
  int sideSpikes = 0;
};

// Adds up one summary per level and two sets over all levels. The sets show that nothing in the
// content is left unused, and the summaries, kept in level order, are compared to show the rise in
// difficulty.
TEST(LevelContent, UsesEveryKindAnimationAndHazardWithRisingDifficulty) {
  ContentEngine ce;
  std::set<std::string> kinds;
  std::set<std::string> controllers;
  std::vector<LevelSummary> levels;
  for (int n = 1; n <= kLevelCount; ++n) {
    auto tmpl = ce.Load<engine::Template>(LevelPath(n));
    ASSERT_TRUE(tmpl);
    LevelSummary s;
    for (const engine::GameObject* child : tmpl->root()->children()) {
      ++s.obstacles;
      // Side spikes are counted apart and stay out of the kinds, which are later compared with the
      // names in the enum.
      if (child->tag() == "SideSpike")
        ++s.sideSpikes;
      else
        kinds.insert(child->tag());
      if (child->GetComponent<Movement>()) ++s.moving;
      // The pointer is tested before the controller's name is read, so a child without an Animator
      // is simply not counted as animated.
      if (const auto* a = child->GetComponent<engine::Animator>(); a && !IsEmptyController(*a)) {
        ++s.animated;
        controllers.insert(a->controllerName());
      }
    }
    levels.push_back(s);
  }
  for (const std::string& kind : KindNames())
    EXPECT_TRUE(kinds.count(kind)) << kind << " is in no level";
  for (const std::string& name : ControllerNames())
    if (name != "LetEmpty") {
      // LetEmpty is left out because the loop above never adds it to the set.
      EXPECT_TRUE(controllers.count(name)) << name << " is in no level";
    }

  // A gentle start: nothing moves, nothing hugs the walls.
  EXPECT_EQ(levels.front().animated + levels.front().moving + levels.front().sideSpikes, 0);
  // A hard end: all hazards at once, and more obstacles than at the start.
  const LevelSummary& last = levels.back();
  // Each hazard is tested separately, since a sum could hide one that is missing.
  EXPECT_GT(last.animated, 0);
  EXPECT_GT(last.moving, 0);
  EXPECT_GT(last.sideSpikes, 0);
  EXPECT_GT(last.obstacles, levels.front().obstacles);
  // From the fourth level on every level keeps something moving.
  for (std::size_t i = 3; i < levels.size(); ++i)
    EXPECT_GT(levels[i].animated + levels[i].moving, 0) << "Level" << i + 1;
}

// Live, an animated obstacle turns or moves its parts while its root stays
// where the streamer put it; nothing the animator cannot resolve is reported.
TEST(LevelContent, AnimatedObstaclesMoveTheirPartsInPlay) {
  ContentEngine ce;
  auto& world = ce.h.world();
  world.CreateScene("Levels");
  // One running copy with its state at the first reading. The handle lets the test ask later
  // whether the object still exists, which a plain pointer could not tell.
  struct Watched {
    engine::Handle<engine::GameObject> obj;
    std::string where;
    engine::Vec3 rootPos;
    std::vector<engine::Vec3> partPos;
    std::vector<float> partAngle;
  };
  std::vector<Watched> watched;
  for (int n = 1; n <= kLevelCount; ++n) {
    auto tmpl = ce.Load<engine::Template>(LevelPath(n));
    ASSERT_TRUE(tmpl);
    const engine::GameObject& root = *tmpl->root();
    for (std::size_t i = 0; i < root.childCount(); ++i) {
      const engine::GameObject& src = *root.child(i);
      const auto* a = src.GetComponent<engine::Animator>();
      // Obstacles with Movement are left out because their root is meant to travel, and those
      // without a pattern because nothing in them would change.
      if (src.GetComponent<Movement>() || !a || IsEmptyController(*a)) continue;
      engine::GameObject* copy = world.Instantiate(src);
      // Spread the copies out so their static colliders never meet.
      copy->transform().SetPosition(
          {100.0f * static_cast<float>(n), 10.0f * static_cast<float>(i), 0});
      // The root's position is noted now, right after placing it. The lists for the parts stay
      // empty until a first frame has run.
      watched.push_back({engine::Handle<engine::GameObject>(copy),
                         LevelPath(n) + " child \"" + src.name() + "\"",
                         copy->transform().position(),
                         {},
                         {}});
    }
  }
  ASSERT_FALSE(watched.empty());
  // The first frame puts the parts into the pose of their clip. Taken earlier, the readings could
  // mistake the jump from the authored pose into the clip for movement.
  ce.h.Frames(1);
  for (Watched& w : watched)
    for (const engine::GameObject* part : w.obj->children()) {
      // Stored in the order of the children, which the second reading relies on when it looks a
      // part up by its index.
      w.partPos.push_back(part->transform().position());
      w.partAngle.push_back(part->transform().rotation().EulerZ());
    }
  ce.h.Frames(20);
  for (Watched& w : watched) {
    // The copy has to exist before its position is read through the handle.
    ASSERT_TRUE(w.obj) << w.where;
    EXPECT_EQ(w.obj->transform().position(), w.rootPos) << w.where << ": the root moved";
    bool changed = false;
    for (std::size_t i = 0; i < w.obj->childCount(); ++i) {
      const engine::GameObject* part = w.obj->child(i);
      const engine::Vec3 d = part->transform().position() - w.partPos[i];
      // One part that shifts by more than 0.001 units or turns by more than 0.1 degrees is enough.
      // The remainder keeps the wrap of the angle harmless: from 359 to 1 degree counts as 2, not
      // 358.
      changed = changed || std::fabs(d.x) + std::fabs(d.y) > 1e-3f ||
                std::fabs(std::remainder(part->transform().rotation().EulerZ() - w.partAngle[i],
                                         360.0f)) > 0.1f;
    }
    EXPECT_TRUE(changed) << w.where << ": nothing moves";
  }
  // Read after all frames have run, so it holds whatever was reported during play as well as at
  // the start.
  const std::string log = testing_support::ReadFile(ce.h.data / "tapclimb.log");
  EXPECT_EQ(log.find("animator on"), std::string::npos) << log;
}

}  // namespace
