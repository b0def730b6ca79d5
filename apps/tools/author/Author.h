#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/tools/author/ObjectWriter.h"
#include "engine/Engine.h"

class LevelConverter;

namespace author {

// Runs "tapclimb-author [--content DIR] COMMAND ..."; returns the exit code: 0 on
// success, 1 on a failure (named on err), 2 on a bad command line.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The authoring level list as the level text file holds it, one entry a line;
// nullopt when the file does not exist, error set when it cannot be read.
std::optional<std::vector<std::string>> ReadLevelList(const std::filesystem::path& file,
                                                      std::string& error);

// "R,G,B,A" (or "R,G,B"), each channel 0 to 1.
std::optional<engine::Color> ParseColour(const std::string& text);

// The authoring scene "Authoring" of a content root in a headless engine, with
// its converter's level list taken from the level text file when it exists.
class Session {
 public:
  Session();
  Session(Session&&) noexcept;
  ~Session();
  bool Open(const std::filesystem::path& content, std::string& error);

  engine::Engine& engine() { return *engine_; }
  LevelConverter& converter() { return *converter_; }
  engine::GameObject& container();
  std::vector<engine::GameObject*> containerObjects();

  // Replaces the container's children with copies of the root children of a
  // template file, each at the placement it has there.
  bool LoadArrangement(const std::filesystem::path& file, std::string& error);
  // Writes the container's children as a template file (read back by
  // LoadArrangement to the same objects), each obstacle made from a template as
  // a reference to it with what differs.
  bool WriteArrangement(const std::filesystem::path& file, std::string& error);
  void ClearContainer();
  // The templates the objects were made from (references kept when written).
  TemplateSources& sources() { return sources_; }

  // Where level list entry `entry` (from 1) came from, for messages: the
  // level text file and its line, or the authoring scene's own list.
  std::string LevelSource(int entry) const;

 private:
  std::unique_ptr<engine::Engine> engine_;
  LevelConverter* converter_ = nullptr;
  std::string levelSource_;  // the file the level list was read from, or the scene
  bool levelsFromFile_ = false;
  TemplateSources sources_;
};

}  // namespace author
