#include "game/levels/LevelConverter.h"

#include "engine/assets/Template.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/levels/LevelModel.h"
#include "game/levels/LevelSupport.h"
#include "game/levels/Movement.h"
#include "game/levels/Pool.h"
#include "game/persistence/Save.h"

namespace {

constexpr std::int32_t kLevelCount = 20;

void TraceLoad(const char* mode, std::int32_t level, float offset) {
  auto& eng = engine::Engine::Get();
  if (eng.trace().enabled())
    eng.TraceEvent("load",
                   {{"mode", mode}, {"level", level}, {"offset", engine::Trace::Number(offset)}});
}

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

void LevelConverter::Initialize() {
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
      if (app && app->appModel && app->appModel->LevelMode) LoadLevel();
      break;
    }
    default:
      break;
  }
}

bool LevelConverter::LoadLevel() {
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
  engine::GameObject* root = tmpl->root();
  for (std::size_t i = 0; i < root->childCount(); ++i) {
    engine::GameObject* child = root->child(i);
    if (Movement* mv = child->GetComponent<Movement>()) {
      const DataMovement& authored = mv->dataMovement;
      DataMovement d;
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
    } else {
      LetData d;
      d.pos = child->transform().localPosition();
      d.index = static_cast<std::int32_t>(i);
      d.levelNum = levelNumber;
      list.push_back(d);
    }
  }
  SortByHeight(model->movementLets);
  SortByHeight(list);
  model->levelLetsData = std::move(list);

  auto& world = engine::Engine::Get().world();
  const std::vector<engine::GameObject*> authored = Level->children();
  for (engine::GameObject* c : authored) world.Destroy(c);

  pool->poolLets.clear();
  for (engine::GameObject* c : Pool->children()) pool->poolLets.emplace_back(c);
  return true;
}

bool LevelConverter::LoadInfinityLevel() {
  auto& eng = engine::Engine::Get();
  const std::int32_t n = eng.random().Range(1, kLevelCount + 1);
  ::App* app = App();
  const std::int32_t score = app && app->appModel ? app->appModel->score : 0;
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
  std::shared_ptr<engine::Template> tmpl = LoadTemplate(n, "LoadInfinityLevel");
  if (!tmpl) return false;

  engine::GameObject* root = tmpl->root();
  for (std::size_t i = 0; i < root->childCount(); ++i) {
    engine::GameObject* child = root->child(i);
    const engine::Vec3 local = child->transform().localPosition();
    // The first two levels of a run leave the bottom free for the ball's start.
    if (score < 50 && local.y <= 5) continue;
    if (Movement* mv = child->GetComponent<Movement>()) {
      DataMovement d;
      d.pos = {local.x, local.y + offset};
      d.index = static_cast<std::int32_t>(i);
      d.levelNum = n;
      model->movementLets.push_back(d);
      child->transform().SetLocalPosition({mv->dataMovement.pos.x, mv->dataMovement.pos.y, 0});
    } else {
      LetData d;
      d.pos = {local.x, local.y + offset, 0};
      d.index = static_cast<std::int32_t>(i);
      d.levelNum = n;
      model->levelLetsData.push_back(d);
    }
  }
  SortByHeight(model->movementLets);
  SortByHeight(model->levelLetsData);
  return true;
}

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
bool NotYet(const char* command, std::string* error) {
  const std::string text = std::string("LevelConverter.") + command + ": not available yet";
  engine::Log::Error(text);
  if (error) *error = text;
  return false;
}
}  // namespace

bool LevelConverter::SetLevel(std::string* error) {
  return NotYet("SetLevel", error);
}
bool LevelConverter::SetLevelInfo(const std::string&, std::string* error) {
  return NotYet("SetLevelInfo", error);
}
std::optional<std::string> LevelConverter::LoadLevelInfo(std::string* error) {
  NotYet("LoadLevelInfo", error);
  return std::nullopt;
}
bool LevelConverter::SpawnLevel(std::string* error) {
  return NotYet("SpawnLevel", error);
}
bool LevelConverter::SetLetComponents(engine::GameObject*, const LetData&, std::string* error) {
  return NotYet("SetLetComponents", error);
}
bool LevelConverter::Spawn(std::string* error) {
  return NotYet("Spawn", error);
}
void LevelConverter::SetColor() {
  NotYet("SetColor", nullptr);
}
void LevelConverter::PullLevels() {
  NotYet("PullLevels", nullptr);
}
std::filesystem::path LevelConverter::LevelTextFile() const {
  return engine::Engine::Get().resources().root() / "Assets" / "Resources" / "Levels.txt";
}
