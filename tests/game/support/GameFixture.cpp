/*
 * Prepares a private copy of the game's test content, starts the game in a headless engine on it,
 * and gives tests ways to drive the game and read what it did. The constructor only builds and
 * registers, which leaves room to change preferences before Start. Start then copies, edits and
 * adds files before it loads the scene, since the load reads them. Afterwards input and frames go
 * in through the engine, and results come back from live objects, the shared ad counters, or the
 * trace file, which is parsed anew on each query.
 */
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "apps/tools/soundgen/OggVorbisWriter.h"
#include "engine/Backends.h"
#include "game/GameComponents.h"
#include "game/analytics/Analytics.h"
#include "game/core/App.h"
#include "game/core/ApplicationController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"

namespace game_testing {

namespace fs = std::filesystem;

// The cache is keyed by the exact length and lives as long as the process. A new key starts as an
// empty string, and emptiness is what marks a clip as still to be encoded.
void WriteClip(const fs::path& file, double seconds) {
  // Encoded once per length: many fixtures share the same few clips.
  static std::map<double, std::string> encoded;
  std::string& bytes = encoded[seconds];
  if (bytes.empty()) {
    const int rate = 8000;
    // Rounding keeps a product just under a whole number from losing a sample: 0.3 s at 8000 Hz
    // gives 2400 frames.
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
      samples[i] = static_cast<float>(
          0.1 * std::sin(2 * 3.14159265358979 * 440.0 * static_cast<double>(i) / rate));
    std::string error;
    if (!soundgen::EncodeOggVorbis(samples.data(), frames, 1, rate, 0.0f, 1, bytes, error))
      ADD_FAILURE() << error;
  }
  fs::create_directories(file.parent_path());
  testing_support::WriteFile(file, bytes);
}

std::map<std::string, double> DefaultClips() {
  return {{"Back", 1.0},     {"EndGame", 1.0}, {"InGame", 2.0}, {"InGameInfinity", 2.0},
          {"NewScore", 1.5}, {"Play", 0.3},    {"Menu", 2.0}};
}

// Goes down one path segment per round. For "App/Views" it finds App among the objects, moves to
// its children, then finds Views and stops as no slash is left. Among nodes of equal name the
// first wins. The result points into the document, so adding or removing nodes or keys around it
// can leave it dangling.
nlohmann::ordered_json* SceneNode(nlohmann::ordered_json& scene, const std::string& path) {
  nlohmann::ordered_json* list = &scene["objects"];
  nlohmann::ordered_json* found = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    found = nullptr;
    if (list && list->is_array())
      for (auto& n : *list)
        if (n.value("name", "") == name) {
          found = &n;
          break;
        }
    // A missing or non-array list ends here too, so a path that goes below a leaf gives null.
    if (!found) return nullptr;
    if (slash == std::string::npos) break;
    list = found->contains("children") ? &(*found)["children"] : nullptr;
    start = slash + 1;
  }
  return found;
}

// Returns the first component of that type, as a pointer into the node that edits to the list can
// invalidate.
nlohmann::ordered_json* SceneComponent(nlohmann::ordered_json& node, const std::string& type) {
  if (!node.contains("components")) return nullptr;
  for (auto& c : node["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// Static because it runs in the initialiser list, before the engine exists. The configure callback
// comes last and so can override anything set above, but Trace still reads the file at the path
// passed in here.
engine::EngineConfig GameFixture::Config(const GameFixtureOptions& options, const fs::path& trace) {
  engine::EngineConfig config;
  config.traceFile = trace.string();
  config.settings = options.settings;
  if (options.configure) options.configure(config);
  return config;
}

// Config reads options_ after the move into it, which relies on options_ and traceDir_ being
// declared before h_.
GameFixture::GameFixture(GameFixtureOptions options)
    : options_(std::move(options)), h_(Config(options_, traceDir_.path() / "trace.jsonl")) {
  RegisterGameComponents(h_.engine->registry());
  engine::AddEngineSystems(*h_.engine);
}

GameFixture::~GameFixture() = default;

bool GameFixture::Start() {
  const fs::path source = fs::path(TAPCLIMB_GAME_FIXTURES) / "content";
  std::error_code ec;
  // With the error code, a failed copy becomes a test failure with a reason instead of an
  // exception.
  fs::copy(source, content(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           ec);
  if (ec) {
    ADD_FAILURE() << "cannot copy " << source << " to " << content() << ": " << ec.message();
    return false;
  }
  // Only the temporary copy is edited; the source fixture stays as it is for other tests.
  if (options_.editScene) {
    const fs::path file = content() / "Scenes" / "GameFixture.json";
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(testing_support::ReadFile(file));
    options_.editScene(scene);
    testing_support::WriteFile(file, scene.dump(1));
  }
  // Written after the copy, so a clip listed here replaces one of the same name in the content.
  for (const auto& [name, seconds] : options_.clips)
    WriteClip(content() / "Sounds" / (name + ".ogg"), seconds);

  std::string error;
  if (!h_.engine->scenes().LoadScene("GameFixture", error)) {
    ADD_FAILURE() << "the fixture scene does not load: " << error;
    return false;
  }
  // Has to follow the load, as it needs the plugin instance; without one the step is skipped. The
  // lambda holds its own share of the counters, so they outlive the fixture if a provider does.
  if (options_.fakeAds && AdsPlugin::AdsPlugin::Instance) {
    auto calls = ads_;
    AdsPlugin::AdsPlugin::Instance->SetProviderMakerForTests(
        [calls] { return std::make_unique<FakeAdsProvider>(calls); });
  }
  ::App* root = app();
  // Start has run no frame of its own yet, so the root must have started during the load.
  if (options_.expectCleanStart && (!root || !root->started())) {
    ADD_FAILURE() << "the fixture's root did not start";
    return false;
  }
  if (options_.expectCleanStart) {
    const std::vector<std::string> errors = Errors();
    for (const auto& e : errors) ADD_FAILURE() << "start-up logged an error: " << e;
    if (!errors.empty()) return false;
  }
  return true;
}

::App* GameFixture::app() {
  return h_.engine->world().FindObjectOfType<::App>();
}
// This and the two accessors below dereference without a check, so they need a Start that
// succeeded.
ApplicationModel& GameFixture::model() {
  return *app()->appModel;
}
ApplicationView& GameFixture::view() {
  return *app()->appView;
}
ApplicationController& GameFixture::controller() {
  return *app()->appController;
}

void GameFixture::TapAt(float x, float y) {
  h_.engine->QueuePress({x, y});
  Frames(1);
}

// One ready back end is enough. A hub that does not exist yet counts as not ready, so frames keep
// running until it appears or the limit is reached.
bool GameFixture::RunUntilAnalyticsReady(int maxFrames) {
  return RunUntil(
      [] {
        AnalyticsController* hub = AnalyticsController::Instance;
        if (!hub) return false;
        for (auto& b : hub->analyticsEvents)
          if (b && b->Ready()) return true;
        return false;
      },
      maxFrames);
}

// An empty kind matches every event. A line that does not parse, such as one cut short, is
// dropped.
std::vector<nlohmann::json> GameFixture::Trace(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const std::string& line : testing_support::ReadLines(traceDir_.path() / "trace.jsonl")) {
    if (line.empty()) continue;
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (kind.empty() || j.value("ev", "") == kind) out.push_back(std::move(j));
  }
  return out;
}

// The mark counts lines of all kinds, so the kind filter has to come after the cut. With mark 10
// and 12 lines, only entries 10 and 11 are looked at.
std::vector<nlohmann::json> GameFixture::TraceSince(std::size_t mark,
                                                    const std::string& kind) const {
  std::vector<nlohmann::json> all = Trace();
  std::vector<nlohmann::json> out;
  for (std::size_t i = mark; i < all.size(); ++i)
    if (kind.empty() || all[i].value("ev", "") == kind) out.push_back(all[i]);
  return out;
}

std::vector<std::string> GameFixture::LogLines() const {
  std::vector<std::string> out;
  for (const auto& j : Trace("log"))
    out.push_back(j.value("level", "") + ": " + j.value("text", ""));
  return out;
}

std::vector<std::string> GameFixture::Errors() const {
  std::vector<std::string> out;
  for (const auto& j : Trace("log"))
    if (j.value("level", "") == "error") out.push_back(j.value("text", ""));
  return out;
}

// Scenes are searched in the world's order and the first match wins, so a path present in two
// loaded scenes gives the earlier one.
engine::GameObject* GameFixture::Find(const std::string& path) {
  for (const auto& scene : h_.engine->world().scenes())
    if (engine::GameObject* obj = scene->FindPath(path)) return obj;
  return nullptr;
}

}  // namespace game_testing
