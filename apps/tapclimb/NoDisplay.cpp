/*
 * Plays one replay frame by frame without a window, collects a picture each 60 frames and joins
 * them into one PNG. The steps depend on each other: the screenshot list must be set before the
 * engine is built, the pixels read right after their frame, and the outcome taken after the last
 * frame. A failure to find, load, set up or write prints a message and returns 1; a replay that
 * does not complete its level still returns 0.
 */
#include "apps/tapclimb/NoDisplay.h"

#include <iostream>

#include "apps/tapclimb/Replays.h"
#include "engine/platform/Paths.h"
#include "engine/render/ContactSheet.h"
#include "engine/render/RenderSystem.h"
#ifdef TAPCLIMB_WITH_GAME
#include "game/core/StateTrace.h"
#endif

namespace tapclimb {

namespace {
constexpr const char* kSheetName = "tapclimb-contact-sheet.png";
constexpr int kColumns = 6;
constexpr int kShrink = 4;

// Judges the run by the level in the state snapshot. With startLevel 1, a level of 2 and the menu
// showing gives "level 1 completed; back at the menu with level 2 next"; a level still at 1 gives
// "not completed".
std::string Outcome(int startLevel) {
#ifdef TAPCLIMB_WITH_GAME
  const auto s = StateTrace::Snapshot();
  if (!s.contains("level")) return "the game did not start";
  const int level = s["level"].get<int>();
  const bool menu = s["screens"]["menu"].get<bool>();
  if (level > startLevel)
    return "level " + std::to_string(startLevel) + " completed; " +
           (menu ? "back at the menu with level " + std::to_string(level) + " next"
                 : "still playing");
  return "level " + std::to_string(startLevel) + " not completed";
#else
  (void)startLevel;
  return "played";
#endif
}
}  // namespace

int RunWithoutDisplay(const Options& options) {
  std::cout << "tapclimb: no display (no X or Wayland server); playing the Level 1 replay headless "
               "and writing a contact sheet instead\n";
  const auto root = !options.content.empty() ? std::optional<std::filesystem::path>(options.content)
                                             : engine::FindContentRoot();
  if (!root) {
    std::cerr << "tapclimb: cannot find the game's content folder; pass --content DIR\n";
    return 1;
  }
  Replay replay;
  std::string error;
  if (!LoadReplay(*root / "Replays" / "level01.input", replay, error)) {
    std::cerr << "tapclimb: " << error << '\n';
    return 1;
  }
  // Each second's frame is drawn in full (world and UI) and read back, not written.
  const std::uint64_t everySecond = 60;
  Options o = options;
  o.screenshots.clear();
  // A 150-frame replay asks for frames 0, 60 and 120. This replaces the user's own screenshot list
  // in the copied options.
  for (std::uint64_t f = 0; f < replay.frames; f += everySecond) o.screenshots.push_back({f, ""});
  auto eng = MakeReplayEngine(o, replay, true, error);
  if (!eng) {
    std::cerr << "tapclimb: " << error << '\n';
    return 1;
  }
  auto* render = eng->FindSystem<engine::RenderSystem>();
  std::vector<engine::Image> frames;
  // The frame count is tested first, so no extra frame runs. ReadPixels follows RunFrame, so it
  // sees frame f itself, and its stride must match that of the screenshot list.
  for (std::uint64_t f = 0; f < replay.frames && eng->RunFrame(); ++f)
    if (render && f % everySecond == 0) frames.push_back(render->ReadPixels());
  // Resolved against the current folder, so the messages show the full path.
  const std::filesystem::path sheet = std::filesystem::absolute(kSheetName);
  if (!engine::WritePng(engine::ContactSheet(frames, kColumns, kShrink), sheet, error)) {
    std::cerr << "tapclimb: " << sheet.string() << ": cannot write the contact sheet: " << error
              << '\n';
    return 1;
  }
  std::cout << "tapclimb: wrote " << sheet.string() << " (" << frames.size()
            << " frames, one a second)\n"
            << "tapclimb: outcome: " << Outcome(1) << '\n';
  return 0;
}

}  // namespace tapclimb
