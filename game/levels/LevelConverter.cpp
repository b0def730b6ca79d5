/*
 * Turns numbered level templates into the pending records that LevelController spawns from, and
 * offers authoring commands that capture, store and rebuild levels as JSON text. Initialize first
 * builds an outline of each template it can load, then loads the level named in the save record.
 * LoadLevel and LoadInfinityLevel both walk an outline and write one record per child into
 * LevelModel, split into moving and static ones. The outlines mirror the child positions of the
 * shared cached templates, so code that moves such a child must update its outline too. The
 * authoring half shares levelNumber and the Level container with the play half.
 */
#include "game/levels/LevelConverter.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/JsonFields.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/levels/LevelModel.h"
#include "game/levels/LevelSupport.h"
#include "game/levels/Movement.h"
#include "game/levels/Pool.h"
#include "game/persistence/Save.h"

namespace {

// Templates are numbered from 1 to this count. The wrap in LoadLevel also has the literal 21,
// which is this count plus 1, so the two have to change together.
constexpr std::int32_t kLevelCount = 20;

void TraceLoad(const char* mode, std::int32_t level, float offset) {
  auto& eng = engine::Engine::Get();
  if (eng.trace().enabled())
    eng.TraceEvent("load",
                   {{"mode", mode}, {"level", level}, {"offset", engine::Trace::Number(offset)}});
}

// Numbers below 1 are refused before the resource cache is asked. There is no upper check here: a
// number too high shows up as a failed load. Failures are logged under the caller's name, and the
// result is then null.
std::shared_ptr<engine::Template> LoadTemplate(std::int32_t n, const char* caller) {
  const std::string path = levels_detail::LevelTemplatePath(n);
  if (n <= 0) {
    engine::Log::Error(std::string("LevelConverter.") + caller + ": no level template \"" + path +
                       "\": level numbers start at 1");
    return nullptr;
  }
  std::string err;
  auto tmpl = engine::Engine::Get().resources().Load<engine::Template>(path, &err);
  if (!tmpl)
    engine::Log::Error(std::string("LevelConverter.") + caller + ": cannot load level template \"" +
                       path + "\": " + err);
  return tmpl;
}

}  // namespace

// Needs n of at least 1, since the slot is n - 1. Growing the vector can move the outlines, so a
// reference returned earlier may dangle after a call with a higher number. The generation is
// refreshed even when the outline is reused; otherwise Prepared would go on answering false after
// the cache's generation changed, although the template is still the same.
LevelConverter::Outline& LevelConverter::OutlineOf(std::int32_t n,
                                                   const std::shared_ptr<engine::Template>& tmpl) {
  if (outlines_.size() < static_cast<std::size_t>(n)) outlines_.resize(static_cast<std::size_t>(n));
  Outline& o = outlines_[static_cast<std::size_t>(n - 1)];
  engine::GameObject* root = tmpl->root();
  // The template came from a load just now.
  o.generation = engine::Engine::Get().resources().generation();
  // A template read again (a tool watching its file) gets a new outline.
  if (o.source == tmpl && o.parts.size() == root->childCount()) return o;
  // The parts hold raw pointers into the template's children; keeping the shared pointer here is
  // what keeps them alive.
  o.source = tmpl;
  o.parts.clear();
  for (std::size_t i = 0; i < root->childCount(); ++i) {
    engine::GameObject* child = root->child(i);
    Movement* mover = child->GetComponent<Movement>();
    o.parts.push_back({child, mover, child->transform().localPosition(),
                       mover ? mover->dataMovement.pos : engine::Vec2{}});
  }
  return o;
}

// A slot counts as prepared when it has a template, the resource cache is still at the generation
// noted for it, and the number of children is unchanged. A slot that was never filled has no
// source and gives false.
bool LevelConverter::Prepared(std::int32_t n) const {
  if (n < 1 || static_cast<std::size_t>(n) > outlines_.size()) return false;
  const Outline& o = outlines_[static_cast<std::size_t>(n - 1)];
  return o.source && o.generation == engine::Engine::Get().resources().generation() &&
         o.parts.size() == o.source->root()->childCount();
}

// The pointer is owned by the outline, so it is meant for immediate use: OutlineOf may replace
// that source on a later load.
const engine::Template* LevelConverter::PreparedTemplate(std::int32_t n) const {
  return Prepared(n) ? outlines_[static_cast<std::size_t>(n - 1)].source.get() : nullptr;
}

// A template that fails to load leaves its slot unfilled, so Prepared answers false for it and
// LoadInfinityLevel tries the load again when that level is drawn.
void LevelConverter::PrepareOutlines() {
  auto& resources = engine::Engine::Get().resources();
  for (std::int32_t n = 1; n <= kLevelCount; ++n) {
    std::string ignored;  // a missing template is reported where it is loaded
    if (auto tmpl = resources.Load<engine::Template>(levels_detail::LevelTemplatePath(n), &ignored))
      OutlineOf(n, tmpl);
  }
}

void LevelConverter::Initialize() {
  // Comes before the save check, so Infinity mode has its outlines even when no level can be
  // loaded here.
  PrepareOutlines();
  ::App* app = App();
  SaveModel* save = app && app->appModel ? app->appModel->saveModel : nullptr;
  if (!save) {
    engine::Log::Error(
        "LevelConverter: no save model to read the level from; the level is not loaded");
    return;
  }
  levelNumber = save->saveObject.level;
  LoadLevel();
}

void LevelConverter::OnNotification(Enums::EventName eventName, engine::Object*,
                                    const NotificationParams&) {
  switch (eventName) {
    case Enums::EventName::StartGame:
      gameObject()->SetActive(false);
      break;
    case Enums::EventName::EndGame: {
      ::App* app = App();
      // Refills the records after a Level mode game, for whatever level levelNumber holds by then.
      // In Infinity mode nothing is loaded until the next start or mode change.
      if (app && app->appModel && app->appModel->LevelMode) LoadLevel();
      break;
    }
    default:
      break;
  }
}

// Static records are replaced as a whole, while moving ones are added to those already pending, so
// the caller has to empty movementLets beforehand, as LevelController does for SetLevelMode. The
// references and the template are checked before a list is touched.
bool LevelConverter::LoadLevel() {
  // Levels past the last start again from the first: 21 becomes 1, 40 becomes 20 and 41 becomes 1.
  // The wrapped number is stored, so later calls see it as well.
  if (levelNumber > kLevelCount) levelNumber = ((levelNumber - 21) % kLevelCount) + 1;
  TraceLoad("level", levelNumber, 0);

  LevelModel* model = levelModel ? levelModel->GetComponent<LevelModel>() : nullptr;
  PoolModel* pool = poolModel ? poolModel->GetComponent<PoolModel>() : nullptr;
  const char* missing = !model   ? "levelModel (an object with a LevelModel)"
                        : !pool  ? "poolModel (an object with a PoolModel)"
                        : !Level ? "Level (the level container)"
                        : !Pool  ? "Pool (the pool container)"
                                 : nullptr;
  if (missing) {
    engine::Log::Error(std::string("LevelConverter.LoadLevel: the scene reference ") + missing +
                       " is not set; level " + std::to_string(levelNumber) + " is not loaded");
    return false;
  }
  std::shared_ptr<engine::Template> tmpl = LoadTemplate(levelNumber, "LoadLevel");
  if (!tmpl) return false;

  std::vector<LetData> list;
  // The list's buffer replaces the model's when it is moved in below, so it takes over at least
  // the old capacity. Without that, records appended later could force a reallocation during play.
  list.reserve(std::max(LevelModel::kReservedRecords, model->levelLetsData.capacity()));
  Outline& outline = OutlineOf(levelNumber, tmpl);
  for (std::size_t i = 0; i < outline.parts.size(); ++i) {
    Outline::Part& part = outline.parts[i];
    engine::GameObject* child = part.child;
    if (Movement* mv = part.mover) {
      const DataMovement& authored = mv->dataMovement;
      DataMovement d;
      // The index is the child's place in the template, and together with levelNum it is how
      // LevelController finds the object to copy. Skipping or reordering children must not
      // renumber them.
      d.index = static_cast<std::int32_t>(i);
      d.force = authored.force;
      d.grafity = authored.grafity;
      d.torque = authored.torque;
      d.pos = authored.pos;
      d.power = authored.power;
      d.levelNum = levelNumber;
      d.spawn = false;
      model->movementLets.push_back(d);
      // The authored start is where the obstacle belongs in its level.
      child->transform().SetLocalPosition({authored.pos.x, authored.pos.y, 0});
      // Read back so the outline agrees with the template child just moved; LoadInfinityLevel
      // compares against this value to decide whether the child has to move.
      part.local = child->transform().localPosition();
    } else {
      LetData d;
      d.pos = part.local;
      d.index = static_cast<std::int32_t>(i);
      d.levelNum = levelNumber;
      list.push_back(d);
    }
  }
  // LevelController examines just the front record of each list, so a low record behind a higher
  // one would spawn late.
  SortByHeight(model->movementLets);
  SortByHeight(list);
  model->levelLetsData = std::move(list);

  auto& world = engine::Engine::Get().world();
  // A copy of the child list, so that destroying children can't disturb the loop over them.
  const std::vector<engine::GameObject*> authored = Level->children();
  for (engine::GameObject* c : authored) world.Destroy(c);

  // Rebuilt from the Pool container on each successful load, so handles from an earlier load don't
  // pile up.
  pool->poolLets.clear();
  for (engine::GameObject* c : Pool->children()) pool->poolLets.emplace_back(c);
  return true;
}

bool LevelConverter::LoadInfinityLevel() {
  auto& eng = engine::Engine::Get();
  // Drawn before the checks below, so a call that fails still uses up one random number.
  const std::int32_t n = eng.random().Range(1, kLevelCount + 1);
  ::App* app = App();
  const std::int32_t score = app && app->appModel ? app->appModel->score : 0;
  // The integer division comes first, so the offset rises in steps: scores 0 to 39 give 0, 40 to
  // 79 give 50, and 85 gives 100. This stacks each level 50 above the one for the previous 40
  // points.
  const float offset = static_cast<float>((score / 40) * 50);
  TraceLoad("infinity", n, offset);

  LevelModel* model = levelModel ? levelModel->GetComponent<LevelModel>() : nullptr;
  if (!app || !app->appModel || !model) {
    engine::Log::Error(
        std::string("LevelConverter.LoadInfinityLevel: ") +
        (!model ? "the scene reference levelModel (an object with a LevelModel) is not set"
                : "no application model to read the score from") +
        "; level " + std::to_string(n) + " is not loaded");
    return false;
  }
  // Prepared when the scene loaded: no lookup of the template in the middle of a climb.
  Outline* prepared = Prepared(n) ? &outlines_[static_cast<std::size_t>(n - 1)] : nullptr;
  // Falls back to a normal load when the outline is absent or stale. A failure here returns before
  // a record is added.
  if (!prepared) {
    std::shared_ptr<engine::Template> tmpl = LoadTemplate(n, "LoadInfinityLevel");
    if (!tmpl) return false;
    prepared = &OutlineOf(n, tmpl);
  }
  Outline& outline = *prepared;
  // Read from the outline alone: the template's objects are not touched
  // unless one has to move (they are far out of the cache by now).
  for (std::size_t i = 0; i < outline.parts.size(); ++i) {
    // The cut at height 5 below applies to the height within the template, before the offset. At
    // score 45, with offset 50, a child at 4 is skipped and one at 6 becomes a record at 56; from
    // score 50 on, both are kept.
    Outline::Part& part = outline.parts[i];
    // A moving obstacle starts at its authored start, as in Level mode: never at
    // wherever an earlier load left the cached template's child.
    const engine::Vec3 local =
        part.mover ? engine::Vec3{part.start.x, part.start.y, 0} : part.local;
    // The first two levels of a run leave the bottom free for the ball's start.
    if (score < 50 && local.y <= 5) continue;
    if (part.mover) {
      // Force, torque and the other motion values aren't copied: LevelController overwrites just
      // the position in the spawned copy's Movement, which otherwise keeps what it got from the
      // template.
      DataMovement& d = model->movementLets.emplace_back();
      d.pos = {local.x, local.y + offset};
      d.index = static_cast<std::int32_t>(i);
      d.levelNum = n;
      // Compared byte by byte against the outline, so a child already at its start is left alone.
      // A difference such as 0 against -0 merely costs one more write. Position and outline must
      // change together here.
      if (std::memcmp(&part.local, &local, sizeof local) != 0) {
        part.child->transform().SetLocalPosition(local);
        part.local = part.child->transform().localPosition();
      }
    } else {
      LetData& d = model->levelLetsData.emplace_back();
      d.pos = {local.x, local.y + offset, 0};
      d.index = static_cast<std::int32_t>(i);
      d.levelNum = n;
    }
  }
  // Records still pending from earlier levels are in these lists too, so the whole lists are
  // sorted again, not just the new part.
  SortByHeight(model->movementLets);
  SortByHeight(model->levelLetsData);
  return true;
}

// RectangeGO and outlines_ are left out because they are run-time state: Spawn sets the one, and
// loading templates fills the other.
void LevelConverter::VisitFields(engine::FieldVisitor& v) {
  ENGINE_FIELD(v, levelNumber);
  ENGINE_FIELD(v, levelModel);
  ENGINE_FIELD(v, poolModel);
  ENGINE_FIELD(v, Level);
  ENGINE_FIELD(v, Pool);
  ENGINE_FIELD(v, showLevel);
  ENGINE_FIELD(v, levelJSON);
  ENGINE_FIELD(v, lets);
  ENGINE_FIELD(v, letType);
  ENGINE_FIELD(v, color);
  ENGINE_FIELD(v, colorLevel);
  ENGINE_FIELD(v, levelRef);
}

// --- authoring ---

namespace {

// Returns false in all cases, so a command can log, fill error and leave in a single return
// statement. A null error is allowed; the text is then just logged.
bool Fail(const std::string& text, std::string* error) {
  engine::Log::Error(text);
  if (error) *error = text;
  return false;
}

// One obstacle of the named kind, from its single-obstacle template.
engine::GameObject* InstantiateKind(Enums::LetType type, const char* caller, std::string* error) {
  const std::string path = "Prefabs/" + Enums::Name(type);
  std::string err;
  auto tmpl = engine::Engine::Get().resources().Load<engine::Template>(path, &err);
  if (!tmpl) {
    Fail(std::string("LevelConverter.") + caller + ": cannot load obstacle template \"" + path +
             "\": " + err,
         error);
    return nullptr;
  }
  // The caller still has to put the new object under the Level container.
  return engine::Engine::Get().world().Instantiate(*tmpl->root());
}

// The whole list replaces the file in one rename: a write that fails half-way
// leaves the previous file whole.
bool WriteLinesAtomically(const std::filesystem::path& file, const std::vector<std::string>& lines,
                          std::string& error) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return engine::WriteFileAtomically(file, text, error);
}

// Colours descendants down to the given depth but not obj itself. With 3, children, grandchildren
// and great-grandchildren are coloured; those without a SpriteRenderer are passed over, though
// their own children are still visited.
void ColourPartsBelow(engine::GameObject* obj, const engine::Color& c, int generations) {
  if (generations == 0) return;
  for (engine::GameObject* child : obj->children()) {
    if (auto* sr = child->GetComponent<engine::SpriteRenderer>()) sr->SetColor(c);
    ColourPartsBelow(child, c, generations - 1);
  }
}

}  // namespace

bool LevelConverter::SetLevel(std::string* error) {
  if (!Level)
    return Fail(
        "LevelConverter.SetLevel: the scene reference Level (the level container) is not set",
        error);
  // Obstacles are gathered in a local list, so one that can't be captured ends the command before
  // levelJSON or the level file is changed.
  Lets captured;
  for (engine::GameObject* child : Level->children()) {
    const std::string where = "LevelConverter.SetLevel: obstacle \"" + child->name() + "\"";
    LetData d;
    // The tag alone decides the kind, and SpawnLevel later picks the template by that kind, so
    // each child of Level has to carry an obstacle tag.
    std::optional<Enums::LetType> type = Enums::Parse<Enums::LetType>(child->tag());
    if (!type)
      return Fail(where + " has the tag \"" + child->tag() + "\", which names no obstacle kind",
                  error);
    d.type = *type;
    auto* animator = child->GetComponent<engine::Animator>();
    if (!animator || animator->controllerName().empty())
      return Fail(where + " has no Animator with an animation controller", error);
    d.animatorController = animator->controllerName();
    d.pos = child->transform().position();
    d.rot = child->transform().rotation();
    d.scale = child->transform().localScale();
    // One colour is stored per obstacle, taken from the renderer found on it or below it;
    // differing colours among its parts are not recorded.
    auto* sr = child->GetComponentInTree<engine::SpriteRenderer>();
    if (!sr) return Fail(where + " has no SpriteRenderer on it or below it", error);
    d.color = sr->color();
    captured.letDataList.push_back(d);
  }
  SortByHeight(captured.letDataList);
  return SetLevelInfo(engine::ToJsonText(captured), error);
}

bool LevelConverter::SetLevelInfo(const std::string& levelInfo, std::string* error) {
  // The max keeps a negative level number from becoming a huge unsigned value: -1 counts as 0, so
  // it gets past this test and is refused below. With 2 entries, level 3 is appended; with 3
  // entries, it replaces the one at index 2.
  if (levelJSON.size() < static_cast<std::size_t>(std::max(levelNumber, 0))) {
    levelJSON.push_back(levelInfo);
  } else if (levelNumber < 1) {
    return Fail(
        "LevelConverter.SetLevelInfo: level number " + std::to_string(levelNumber) + " is below 1",
        error);
  } else {
    levelJSON[static_cast<std::size_t>(levelNumber - 1)] = levelInfo;
  }
  std::string err;
  if (!WriteLinesAtomically(LevelTextFile(), levelJSON, err))
    return Fail("LevelConverter.SetLevelInfo: " + err + "; the previous file is kept", error);
  return true;
}

std::optional<std::string> LevelConverter::LoadLevelInfo(std::string* error) {
  // Stored levels wrap after 5, not after kLevelCount: 6 becomes 1, 10 becomes 5 and 11 becomes 1.
  // The result is written to levelNumber, which LoadLevel reads too.
  if (levelNumber > 5) levelNumber = ((levelNumber - 6) % 5) + 1;
  if (levelNumber < 1 || static_cast<std::size_t>(levelNumber) > levelJSON.size()) {
    Fail("LevelConverter.LoadLevelInfo: index error: level " + std::to_string(levelNumber) +
             " is not in the level list (" + std::to_string(levelJSON.size()) + " entries)",
         error);
    return std::nullopt;
  }
  return levelJSON[static_cast<std::size_t>(levelNumber - 1)];
}

bool LevelConverter::SpawnLevel(std::string* error) {
  std::optional<std::string> text = LoadLevelInfo(error);
  if (!text) return false;
  Lets parsed;
  std::string err;
  if (!engine::FromJsonText(*text, parsed, err))
    return Fail("LevelConverter.SpawnLevel: level " + std::to_string(levelNumber) +
                    " is not valid level text: " + err,
                error);
  // Assigned only after parsing succeeded, so invalid text leaves the previous lets in place.
  lets = parsed;
  // Stops at the first obstacle that fails; those built before it stay in the scene.
  for (const LetData& d : lets.letDataList) {
    engine::GameObject* obj = InstantiateKind(d.type, "SpawnLevel", error);
    if (!obj) return false;
    if (!SetLetComponents(obj, d, error)) return false;
  }
  return true;
}

bool LevelConverter::SetLetComponents(engine::GameObject* obj, const LetData& data,
                                      std::string* error) {
  if (!Level)
    return Fail(
        "LevelConverter.SetLetComponents: the scene reference Level (the level container) is not "
        "set",
        error);
  std::string err;
  if (!levels_detail::ApplyLetData(obj, data, Level.get(), "LevelConverter.SetLetComponents", err))
    return Fail(err, error);
  return true;
}

bool LevelConverter::Spawn(std::string* error) {
  engine::GameObject* obj = InstantiateKind(letType, "Spawn", error);
  if (!obj) return false;
  RectangeGO = obj;
  auto* animator = obj->GetComponent<engine::Animator>();
  if (!animator)
    return Fail("LevelConverter.Spawn: obstacle \"" + obj->name() + "\" has no Animator", error);
  std::string err;
  auto neutral = engine::Engine::Get().resources().Load<engine::AnimatorController>(
      "Animation/Let/LetEmpty", &err);
  // Unlike a missing Animator, this is logged without ending the command, so the parts are still
  // coloured and the obstacle still goes under Level.
  if (!neutral)
    engine::Log::Error(
        "LevelConverter.Spawn: no animation controller \"Animation/Let/LetEmpty\": " + err);
  animator->SetController(neutral);
  for (engine::GameObject* part : obj->children()) {
    auto* sr = part->GetComponent<engine::SpriteRenderer>();
    if (!sr)
      return Fail("LevelConverter.Spawn: part \"" + part->name() + "\" of obstacle \"" +
                      obj->name() + "\" has no SpriteRenderer",
                  error);
    sr->SetColor(color);
  }
  if (!Level)
    return Fail("LevelConverter.Spawn: the scene reference Level (the level container) is not set",
                error);
  obj->SetParent(Level.get(), true);
  return true;
}

void LevelConverter::SetColor() {
  if (!levelRef) {
    engine::Log::Error(
        "LevelConverter.SetColor: the scene reference levelRef (the reference level) is not set");
    return;
  }
  // The depth of 3 leaves the reference level's own renderer, and anything deeper than
  // great-grandchildren, as they are.
  ColourPartsBelow(levelRef.get(), colorLevel, 3);
}

void LevelConverter::PullLevels() {
  auto& eng = engine::Engine::Get();
  for (std::int32_t n = 1; n <= kLevelCount; ++n) {
    std::shared_ptr<engine::Template> tmpl = LoadTemplate(n, "PullLevels");
    // A level that can't be loaded leaves a gap in the row, as positions follow the number: level
    // 1 stands at x 6, level 2 at 12 and level 20 at 120.
    if (!tmpl) continue;
    engine::GameObject* copy = eng.world().Instantiate(*tmpl->root());
    copy->transform().SetPosition({6.0f * static_cast<float>(n), 0, 0});
  }
}

std::filesystem::path LevelConverter::LevelTextFile() const {
  return engine::Engine::Get().resources().root() / "Assets" / "Resources" / "Levels.txt";
}
