/*
 * Collects content problems as pairs of file and message instead of stopping at the first one.
 * ValidateContent runs the checks of one Checker in turn; each adds to the shared problems_ list,
 * which Take hands over at the end. Level templates also get a geometric test: TopOfLevel puts a
 * temporary copy into the world, AnimatedSolidTop steps each obstacle through its animation
 * states, and SolidTop measures every sampled pose.
 */
#include "apps/tools/author/Validate.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Template.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/BoundedRead.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/JsonFields.h"
#include "engine/text/NumberText.h"
#include "game/enums/LetType.h"
#include "game/levels/LevelData.h"
#include "game/levels/Movement.h"

namespace author {

namespace fs = std::filesystem;

namespace {

// The height range, both ends allowed, that level templates and level text records must keep to.
constexpr float kLowest = 0;
constexpr float kHighest = 50;

// Poses sampled per animation state, besides the keyframes' own times.
constexpr int kPoseSamples = 120;

// The highest point of the solid (non-trigger) shapes of obj and its
// descendants as they stand; nullopt without any.
std::optional<float> SolidTop(const engine::GameObject& obj) {
  std::optional<float> top;
  auto raise = [&](float y) { top = top ? std::max(*top, y) : y; };
  std::vector<engine::ColliderPiece2D> pieces;
  std::string err;
  for (const auto& c : obj.components()) {
    auto* collider = dynamic_cast<const engine::Collider2D*>(c.get());
    if (!collider || !c->IsAlive() || collider->isTrigger()) continue;
    pieces.clear();
    // A collider that cannot build its pieces adds nothing to the height, and its error text is
    // dropped.
    if (!collider->BuildPieces(pieces, err)) continue;
    const engine::Affine& m = obj.transform().worldMatrix();
    const engine::Vec3 scale = obj.transform().lossyScale();
    for (const engine::ColliderPiece2D& p : pieces) {
      if (p.circle) {
        // A circle stays a circle here, grown by the larger axis scale: radius 0.5 under scale (2,
        // -3) counts as 1.5. The absolute values keep a mirrored object from giving a negative
        // radius.
        const float r = p.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        raise(m.Apply({p.center.x, p.center.y, 0}).y + r);
      } else {
        // The corners are enough, since an affine transform keeps the highest point of a polygon
        // at one of them.
        for (engine::Vec2 v : p.points) raise(m.Apply({v.x, v.y, 0}).y);
      }
    }
  }
  // Inactive children are skipped with their whole subtree. The active flag of obj itself is not
  // looked at, so the caller decides whether to ask about it.
  for (const engine::GameObject* child : obj.children())
    if (child->activeSelf())
      if (auto t = SolidTop(*child)) raise(*t);
  return top;
}

// The highest point the obstacle's solid shapes reach in any pose its animator
// gives it (the pose it stands in without one).
std::optional<float> AnimatedSolidTop(engine::GameObject& obstacle) {
  // Measured before any state is played, so the pose the obstacle was built in counts too.
  std::optional<float> top = SolidTop(obstacle);
  auto* animator = obstacle.GetComponent<engine::Animator>();
  const engine::AnimatorController* controller = animator ? animator->controller.get() : nullptr;
  if (!controller) return top;
  for (const engine::AnimatorState& state : controller->states) {
    const float length = state.clip.length;
    std::vector<float> times;
    // Both ends are included, which gives 121 evenly spaced times: a clip of 6 seconds is sampled
    // every 0.05 seconds. The key times are added below because a short peak at a key could fall
    // between two samples.
    for (int k = 0; k <= kPoseSamples; ++k) times.push_back(length * k / kPoseSamples);
    for (const engine::AnimationTrack& track : state.clip.tracks)
      for (const auto& key : track.keys) times.push_back(key.time);
    for (float t : times) {
      // Play takes the time as a fraction of the clip: a key at 0.5 in a clip of length 2 becomes
      // 0.25. The clamp holds a key beyond the clip's end to 1, and a clip of zero length is
      // sampled at 0 instead of dividing by zero. Advancing by zero seconds lets no time pass
      // before the pose is measured.
      animator->Play(state.name, 0, length > 0 ? std::clamp(t / length, 0.0f, 1.0f) : 0.0f);
      animator->Advance(0);
      if (auto y = SolidTop(obstacle)) top = top ? std::max(*top, *y) : *y;
    }
  }
  return top;
}

// To the thousandth, as authors write heights ("50.06", "-3.6", "20").
std::string Height(float y) {
  // 50.0604 becomes 50060.4, rounds to 50060 and prints as 50.06. Only messages use this text; the
  // checks compare the unrounded heights.
  return engine::ShortestText(static_cast<float>(std::round(y * 1000.0f) / 1000.0f));
}

// Holds the engine by reference, so it must not outlive it. The checks do not depend on each
// other's results; their order only sets the order of the problems.
class Checker {
 public:
  explicit Checker(engine::Engine& eng) : eng_(eng) {}

  void ObstacleTemplates() {
    // Driven by the enum table, so a new obstacle kind is checked as soon as it has an entry
    // there.
    for (const auto& [kind, name] : Enums::EnumTable<Enums::LetType>::entries) {
      const std::string path = "Prefabs/" + std::string(name);
      const std::string file = FileOf(path, ".json");
      std::string err;
      auto tmpl = eng_.resources().Load<engine::Template>(path, &err);
      if (!tmpl) {
        Add(file, "the obstacle kind " + std::string(name) + " has no usable template: " + err);
        continue;
      }
      engine::GameObject* root = tmpl->root();
      if (root->tag() != name)
        Add(file, "the tag is \"" + root->tag() + "\", not the kind \"" + std::string(name) +
                      "\" that capture records");
      auto* animator = root->GetComponent<engine::Animator>();
      if (!animator)
        Add(file, "no Animator on the obstacle");
      else if (animator->controllerName().empty())
        Add(file, "the Animator has no animation controller");
      // Direct children only; deeper descendants may go without a renderer.
      for (engine::GameObject* part : root->children())
        if (!part->GetComponent<engine::SpriteRenderer>())
          Add(file, "part \"" + part->name() + "\" has no SpriteRenderer (its colour is applied)");
    }
  }

  void LevelTemplates() {
    const fs::path folder = eng_.resources().root() / "Prefabs" / "Levels";
    std::vector<fs::path> files = JsonFiles(folder, false);
    // This loop only reports absent files. Files beyond these names are still checked by the loop
    // below, which goes over everything found in the folder.
    for (int n = 1; n <= 20; ++n) {
      const fs::path expected = folder / ("Level" + std::to_string(n) + ".json");
      if (std::find(files.begin(), files.end(), expected) == files.end())
        Add(expected.string(), "missing: the game plays levels 1 to 20");
    }
    for (const fs::path& file : files) {
      const std::string path = "Prefabs/Levels/" + file.stem().string();
      std::string err;
      auto tmpl = eng_.resources().Load<engine::Template>(path, &err);
      if (!tmpl) {
        Add(file.string(), err);
        continue;
      }
      // Starting at the lowest allowed height means the first obstacle in range can never be out
      // of order.
      float previous = kLowest;
      for (engine::GameObject* child : tmpl->root()->children()) {
        const std::string who = "obstacle \"" + child->name() + "\"";
        const engine::Vec3 at = child->transform().localPosition();
        const float y = at.y;
        if (y < kLowest || y > kHighest)
          Add(file.string(), who + " is at height " + Height(y) + ", outside 0 to 50");
        else if (y < previous)
          Add(file.string(), who + " at height " + Height(y) + " comes after one at " +
                                 Height(previous) + ": obstacles go lowest first");
        // The running maximum, not just the last height: after 10, both 4 and 6 are reported, as
        // each lies below 10. Equal heights pass.
        previous = std::max(previous, y);
        // Play places a moving obstacle by its authored start; the placement must say the same.
        if (auto* mv = child->GetComponent<Movement>()) {
          const engine::Vec2 start = mv->dataMovement.pos;
          // Compared exactly, without tolerance, and in x and y only.
          if (start.x != at.x || start.y != at.y)
            Add(file.string(), "moving " + who + " is placed at (" + Height(at.x) + ", " +
                                   Height(at.y) + ") but starts at (" + Height(start.x) + ", " +
                                   Height(start.y) +
                                   "), its Movement's dataMovement.pos: " + "the two must agree");
        }
      }
      TopOfLevel(file, *tmpl);
    }
  }

  // Above the level's top the ball flies on to the level-complete screen and
  // cannot die: a solid shape up there would hold it under it for good.
  void TopOfLevel(const fs::path& file, const engine::Template& tmpl) {
    // Animation is played on a copy in the world, so the loaded template, which other users of the
    // resource may share, keeps its pose. The copy is destroyed once all its children are
    // measured.
    engine::GameObject* copy = eng_.world().Instantiate(*tmpl.root());
    for (engine::GameObject* child : copy->children()) {
      const std::optional<float> top = AnimatedSolidTop(*child);
      // No value means the obstacle has no solid shape to hold the ball. A top of exactly 50
      // passes.
      if (top && *top > kHighest)
        Add(file.string(), "obstacle \"" + child->name() + "\" reaches height " + Height(*top) +
                               " (its solid shape, animation included), above the level's top " +
                               "at 50 where the finishing flight passes");
    }
    eng_.world().Destroy(copy);
  }

  void Controllers() {
    const fs::path folder = eng_.resources().root() / "Animation";
    // Searched recursively, because controllers also sit in subfolders such as Animation/Let.
    for (const fs::path& file : JsonFiles(folder, true)) {
      std::string err;
      if (!engine::AnimatorController::LoadFromFile(file, err))
        Add(file.string(), err.empty() ? "not a valid animation controller" : err);
    }
  }

  void LevelText() {
    const fs::path file = eng_.resources().root() / "Assets" / "Resources" / "Levels.txt";
    std::error_code ec;
    std::string text, error;
    const engine::ReadOutcome read =
        engine::ReadRegularFile(file, engine::file_kinds::kLevelText, text, error);
    // The level text file is optional, so its absence is no problem; one that exists but cannot be
    // read is.
    if (read == engine::ReadOutcome::Missing) return;
    if (read != engine::ReadOutcome::Read) {
      Add(file.string(), error.substr(error.find(": ") + 2));
      return;
    }
    std::istringstream in(text);
    int number = 0;
    bool any = false;
    for (std::string line; std::getline(in, line);) {
      any = true;
      // One line holds one level, so the line number in the reported place is also the level
      // number. A blank line counts as a level and goes through the parser like the rest.
      ++number;
      const std::string where = file.string() + ":" + std::to_string(number);
      Lets lets;
      std::string err;
      if (!engine::FromJsonText(line, lets, err)) {
        Add(where, "level " + std::to_string(number) + " is not valid level text: " + err);
        continue;
      }
      float previous = kLowest;
      for (std::size_t i = 0; i < lets.letDataList.size(); ++i) {
        const LetData& d = lets.letDataList[i];
        const std::string who = "record " + std::to_string(i);
        const std::string kind = Enums::Name(d.type);
        // The type counts as a kind only if its name parses back to one. The template is looked up
        // only after that, so an unknown type gives one message, not two.
        if (!Enums::Parse<Enums::LetType>(kind)) {
          Add(where, who + " has the type " + kind + ", which is no obstacle kind");
        } else if (!fs::exists(FileOf("Prefabs/" + kind, ".json"), ec)) {
          Add(where, who + ": no obstacle template \"Prefabs/" + kind + "\"");
        }
        if (d.pos.y < kLowest || d.pos.y > kHighest)
          Add(where, who + " is at height " + Height(d.pos.y) + ", outside 0 to 50");
        else if (d.pos.y < previous)
          Add(where, who + " at height " + Height(d.pos.y) + " comes after one at " +
                         Height(previous) + ": records go lowest first");
        // Same rule as for level templates: a record is compared with the highest one before it.
        previous = std::max(previous, d.pos.y);
        std::string cerr;
        if (d.animatorController.empty())
          Add(where, who + " names no animation controller");
        else if (!eng_.resources().Load<engine::AnimatorController>(
                     "Animation/Let/" + d.animatorController, &cerr))
          Add(where, who + ": animation controller \"Animation/Let/" + d.animatorController +
                         "\": " + cerr);
      }
    }
    // True only for a file without a single line; one with lines that fail to parse has been
    // reported above.
    if (!any)
      Add(file.string(),
          "holds no level text: spawn-level reads its levels from here (capture writes them)");
  }

  // Moves the list out, so it is meant to be called once, after the last check.
  std::vector<Problem> Take() { return std::move(problems_); }

 private:
  void Add(const std::string& file, const std::string& what) { problems_.push_back({file, what}); }
  // Falls back to the resource path when no file is found, so a problem about a missing template
  // still names something the author can recognise.
  std::string FileOf(const std::string& path, const char* ext) const {
    auto f = eng_.resources().FileFor(path, ext);
    return f ? f->string() : path;
  }
  // A folder that does not exist gives an empty list, not an error. Sorting makes the reports come
  // in the same order on each run, as directory iteration promises no order.
  static std::vector<fs::path> JsonFiles(const fs::path& folder, bool recursive) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    auto add = [&](const fs::directory_entry& e) {
      if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    };
    if (recursive)
      for (const auto& e : fs::recursive_directory_iterator(folder, ec)) add(e);
    else
      for (const auto& e : fs::directory_iterator(folder, ec)) add(e);
    std::sort(out.begin(), out.end());
    return out;
  }

  engine::Engine& eng_;
  std::vector<Problem> problems_;
};

}  // namespace

std::vector<Problem> ValidateContent(engine::Engine& eng) {
  Checker c(eng);
  c.ObstacleTemplates();
  c.LevelTemplates();
  c.Controllers();
  c.LevelText();
  return c.Take();
}

}  // namespace author
