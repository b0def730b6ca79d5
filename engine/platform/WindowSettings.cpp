/*
 * Restores the window's size and fullscreen state from a JSON file and writes them back. Load
 * parses the file into doc_, reads the members it knows and takes bad ones out of doc_; Save then
 * sets its own members in that same doc_ and writes it whole, which is how unknown members
 * survive. Load should therefore run before Save. The two also share file_: once its path is
 * empty, Save does nothing.
 */
#include "engine/platform/WindowSettings.h"

#include <string>
#include <vector>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr FileKind kSettingsKind{"settings file", 1024 * 1024};

// A copy under the first free name settings.json.corrupt, .corrupt.1, ...
std::string KeepAside(const fs::path& file, const std::string& text) {
  for (int n = 0; n < 1000; ++n) {
    fs::path target = file;
    target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
    bool exists = false;
    std::string error;
    if (WriteNewFile(target, text, exists, error)) return target.filename().string();
    // exists separates a taken name, which moves on to the next number, from another failure,
    // which ends the search.
    if (!exists) return {};
  }
  return {};
}

}  // namespace

WindowSettingsFile::WindowSettingsFile(fs::path dataDir) : file_(dataDir / kFileName) {}

WindowState WindowSettingsFile::Load() {
  WindowState state;
  // Reset first, so that an early return leaves an object Save can fill.
  doc_ = nlohmann::ordered_json::object();
  std::string text, problem;
  switch (ReadRegularFile(file_, kSettingsKind, text, problem)) {
    case ReadOutcome::Missing:
      return state;
    case ReadOutcome::Read:
      break;
    default:
      Log::Error(problem + "; the window starts as on a first run");
      return state;
  }
  std::vector<std::string> problems;
  JsonSyntaxError syntax;
  nlohmann::ordered_json doc;
  if (!ParseJson(text, doc, syntax)) {
    problems.push_back("not valid JSON (" + syntax.what + ")");
  } else if (!doc.is_object()) {
    problems.push_back("not a JSON object");
  } else {
    doc_ = doc;
    auto side = [&](const char* name, int min) -> std::optional<int> {
      if (!doc.contains(name)) return std::nullopt;
      const auto& v = doc[name];
      // An unsigned number too big for long long turns negative here and so fails the lower bound.
      if (v.is_number_integer() && v.get<long long>() >= min && v.get<long long>() <= kMaxSide)
        return static_cast<int>(v.get<long long>());
      problems.push_back(std::string(name) + ": bad value " + v.dump() + " (a whole number of " +
                         "points from " + std::to_string(min) + " to " + std::to_string(kMaxSide) +
                         ")");
      // Only doc_ loses the member; the lookups go on reading the untouched doc.
      doc_.erase(name);
      return std::nullopt;
    };
    const auto width = side("width", kMinimumWindow.width);
    const auto height = side("height", kMinimumWindow.height);
    // A size needs both sides. {"width": 540} alone is reported here, while {"width": 540,
    // "height": 20} already has its complaint about height (minimum 160) and gets no second one.
    if (width && height)
      state.size = WindowSize{*width, *height};
    else if ((width || height) && problems.empty())
      problems.push_back("width and height go together; one alone is not used");
    if (doc.contains("fullscreen")) {
      if (doc["fullscreen"].is_boolean()) {
        state.fullscreen = doc["fullscreen"].get<bool>();
      } else {
        problems.push_back("fullscreen: bad value " + doc["fullscreen"].dump() +
                           " (true or false)");
        doc_.erase("fullscreen");
      }
    }
  }
  if (!problems.empty()) {
    std::string message = file_.string() + ": ";
    for (std::size_t i = 0; i < problems.size(); ++i) message += (i ? "; " : "") + problems[i];
    // This is a copy, so the original stays in place until a Save replaces it.
    const std::string aside = KeepAside(file_, text);
    message += aside.empty() ? "; it could not be kept aside, and is left as it is"
                             : "; kept aside as " + aside;
    Log::Error(message);
    // Left as it is when no copy could be made: never written over then.
    if (aside.empty()) file_.clear();
  }
  return state;
}

void WindowSettingsFile::Save(const WindowState& state) {
  if (file_.empty()) return;
  // Without a size, any width and height already in doc_ stay as they were.
  if (state.size) {
    doc_["width"] = state.size->width;
    doc_["height"] = state.size->height;
  }
  doc_["fullscreen"] = state.fullscreen;
  std::string error;
  // The write is tried on every call; the flag silences only repeated messages.
  if (!WriteFileAtomically(file_, doc_.dump(2) + "\n", error) && !reportedSaveFailure_) {
    reportedSaveFailure_ = true;
    Log::Error(file_.string() + ": the window's size is not kept for the next start: " + error);
  }
}

}  // namespace engine
