/*
 * Keeps the copies of one level's obstacles in step with its template file while the game runs.
 * OnFrameEnd waits for the game to start, places the level once, then compares the file's write
 * time at intervals and calls Place again when it differs. Place reloads the template and swaps
 * the copies held in placed_, which placed() reads back.
 */
#include "apps/tools/author/Preview.h"

#include "engine/Engine.h"
#include "engine/assets/Template.h"
#include "game/core/App.h"
#include "game/core/ApplicationView.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelSupport.h"

namespace author {

namespace fs = std::filesystem;

std::vector<engine::GameObject*> PreviewSystem::placed() const {
  std::vector<engine::GameObject*> out;
  for (const auto& h : placed_)
    if (h) out.push_back(h.get());
  return out;
}

// A missing or unreadable file gives the default time, so its vanishing or return also counts as a
// change.
fs::file_time_type PreviewSystem::Stamp(engine::Engine& engine) const {
  std::error_code ec;
  auto file = engine.resources().FileFor(levels_detail::LevelTemplatePath(level_), ".json");
  if (!file) return {};
  const fs::file_time_type t = fs::last_write_time(*file, ec);
  return ec ? fs::file_time_type{} : t;
}

bool PreviewSystem::Place(engine::Engine& engine) {
  App* app = App::Instance;
  LevelView* view = app && app->appView ? app->appView->levelView : nullptr;
  if (!view) {
    engine::Log::Error("preview: the game has no level view to place level " +
                       std::to_string(level_) + " under");
    return false;
  }
  const std::string path = levels_detail::LevelTemplatePath(level_);
  // Without this, Load could hand back the template cached before the edit.
  engine.resources().Evict(path);
  std::string err;
  auto tmpl = engine.resources().Load<engine::Template>(path, &err);
  if (!tmpl) {
    // The previous copies stay, so a half-saved file does not blank the view.
    engine::Log::Error("preview: " + err);
    return false;
  }
  for (auto& h : placed_)
    if (h) engine.world().Destroy(h.get());
  placed_.clear();
  const std::size_t count = tmpl->root()->childCount();
  for (std::size_t i = 0; i < count; ++i) {
    engine::GameObject* copy = levels_detail::InstantiateLevelChild(
        level_, static_cast<std::int32_t>(i), view->gameObject(), err);
    if (!copy) {
      // Copies made before the failure stay in placed_, so the next placement still destroys them.
      engine::Log::Error("preview: " + err);
      return false;
    }
    placed_.emplace_back(copy);
  }
  ++placements_;
  engine::Log::Info("preview: level " + std::to_string(level_) + " placed (" +
                    std::to_string(count) + " obstacles)");
  return true;
}

void PreviewSystem::OnFrameEnd(engine::Engine& engine) {
  const double now = engine.RealTime();
  if (!started_) {
    App* app = App::Instance;
    if (!app || !app->started()) return;
    started_ = true;
    // Taken before Place, so a save made during placing shows up at a later poll.
    stamp_ = Stamp(engine);
    Place(engine);
    nextPoll_ = now + pollSeconds_;
    return;
  }
  if (now < nextPoll_) return;
  nextPoll_ = now + pollSeconds_;
  const fs::file_time_type stamp = Stamp(engine);
  if (stamp == stamp_) return;
  // Stored even if Place then fails, so a broken file is reported once per change, not at each
  // poll.
  stamp_ = stamp;
  Place(engine);
}

}  // namespace author
