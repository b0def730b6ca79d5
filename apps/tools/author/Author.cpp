/*
 * Runs the level authoring commands: Run parses the command line into one Args and hands it to the
 * function of the chosen command. Validate and Preview set up an engine of their own; the others
 * open a Session, which owns a headless engine holding the authoring scene. Capture, spawn-level
 * and spawn then work on the children of the level container of that scene's LevelConverter.
 * Session::Open must succeed before the converter or the container is used. A map from object to
 * template path travels beside the objects, so that written files can refer to templates. A thrown
 * Failure becomes a message and exit code 1 in Run.
 */
#include "apps/tools/author/Author.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <sstream>

#include "apps/tools/author/ObjectWriter.h"
#include "apps/tools/author/Preview.h"
#include "apps/tools/author/Validate.h"
#include "engine/Backends.h"
#include "engine/assets/Template.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Runners.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/text/NumberText.h"
#include "game/GameComponents.h"
#include "game/GameSetup.h"
#include "game/enums/LetType.h"
#include "game/levels/LevelConverter.h"

namespace author {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAuthoringScene = "Authoring";

// A failure: exit code 1 with a message.
struct Failure {
  std::string message;
};

std::string KindList() {
  std::string s;
  for (const auto& [kind, name] : Enums::EnumTable<Enums::LetType>::entries)
    s += (s.empty() ? "" : ", ") + std::string(name);
  return s;
}

engine::EngineConfig ToolConfig(const fs::path& content) {
  engine::EngineConfig config;
  config.headless = true;
  config.fixedTime = true;
  config.contentRoot = content;
  config.quietLog = true;  // the tool prints its own messages
  return config;
}

}  // namespace

// Callers tell the two empty results apart by error: a missing file clears it, an unreadable one
// leaves the reader's message in it. Session::Open falls back to the scene's own list only in the
// first case.
std::optional<std::vector<std::string>> ReadLevelList(const fs::path& file, std::string& error) {
  std::string text;
  switch (engine::ReadRegularFile(file, engine::file_kinds::kLevelText, text, error)) {
    case engine::ReadOutcome::Missing:
      error.clear();
      return std::nullopt;
    case engine::ReadOutcome::Read:
      break;
    default:
      return std::nullopt;
  }
  std::istringstream in(text);
  std::vector<std::string> lines;
  // Blank lines are kept as empty entries, so that entry n is line n of the file, the position
  // LevelSource prints. A newline at the end of the last line adds no entry.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::optional<engine::Color> ParseColour(const std::string& text) {
  // Alpha starts at 1, so three channels give an opaque colour: "1,0.5,0" becomes 1, 0.5, 0, 1.
  float ch[4] = {0, 0, 0, 1};
  std::size_t count = 0, at = 0;
  while (count < 4) {
    // find gives npos when no comma is left, and min turns that into the text's length, so the
    // last channel runs to the end. For "1,0.5,0" the channels span 0 to 1, 2 to 5 and 6 to 7.
    const std::size_t end = std::min(text.find(',', at), text.size());
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    while (first < last && *first == ' ') ++first;
    // The range test negates "inside" instead of testing for "outside", so that a NaN, which fails
    // both comparisons, is rejected too.
    if (!engine::ParseNumber(std::string_view(first, static_cast<std::size_t>(last - first)),
                             ch[count]) ||
        !(ch[count] >= 0 && ch[count] <= 1))
      return std::nullopt;
    ++count;
    if (end == text.size()) break;
    at = end + 1;
  }
  if (count < 3 || at > text.size() || (count == 4 && text.find(',', at) != std::string::npos))
    return std::nullopt;
  return engine::Color{ch[0], ch[1], ch[2], ch[3]};
}

// --- session -----------------------------------------------------------------------

Session::Session() = default;
// The engine lives on the heap, so converter_ and the object pointers in sources_ still point into
// it after a move. OpenSession returns its Session by value and relies on this.
Session::Session(Session&&) noexcept = default;
Session::~Session() = default;

// The checks cover pointers that are later followed without a test: converter_ and its Level.
// After a failure the session may be half set up and is to be dropped, as OpenSession does by
// throwing.
bool Session::Open(const fs::path& content, std::string& error) {
  engine_ = std::make_unique<engine::Engine>(ToolConfig(content));
  RegisterGameComponents(engine_->registry());
  std::string err;
  if (!engine_->scenes().LoadScene(kAuthoringScene, err)) {
    error = "cannot load the authoring scene: " + err;
    return false;
  }
  converter_ = engine_->world().FindObjectOfType<LevelConverter>();
  if (!converter_) {
    error =
        "the authoring scene " + content.string() + "/Scenes/Authoring.json has no LevelConverter";
    return false;
  }
  if (!converter_->Level) {
    error = "the authoring scene's LevelConverter has no level container (its field Level)";
    return false;
  }
  // The file wins over the scene's own list, so that captures accumulate.
  std::optional<std::vector<std::string>> list = ReadLevelList(converter_->LevelTextFile(), err);
  if (!err.empty()) {
    error = err;
    return false;
  }
  levelsFromFile_ = list.has_value();
  levelSource_ =
      list ? converter_->LevelTextFile().string() : content.string() + "/Scenes/Authoring.json";
  if (list) converter_->levelJSON = std::move(*list);
  return true;
}

// One entry is one line and both count from 1, so with a level file the result reads as path:line,
// ending in ":3" for entry 3.
std::string Session::LevelSource(int entry) const {
  if (levelsFromFile_) return levelSource_ + ":" + std::to_string(entry);
  return levelSource_ + " (LevelConverter's level list, entry " + std::to_string(entry) + ")";
}

engine::GameObject& Session::container() {
  return *converter_->Level;
}

// Returns a copy of the child list, so that ClearContainer can destroy objects while it loops
// without walking the live list.
std::vector<engine::GameObject*> Session::containerObjects() {
  return std::vector<engine::GameObject*>(container().children());
}

void Session::ClearContainer() {
  for (engine::GameObject* c : containerObjects()) engine_->world().Destroy(c);
  // The map is keyed by object address: an old entry could otherwise be taken for a new object
  // created at the same address.
  sources_.clear();
}

// Reads the file twice, as a template for the objects and as JSON for the template names. Both
// reads come before ClearContainer, so a file that fails to load leaves the current arrangement in
// place.
bool Session::LoadArrangement(const fs::path& file, std::string& error) {
  std::string err;
  std::shared_ptr<engine::Template> tmpl = engine::Template::LoadFromFile(file, err);
  if (!tmpl) {
    // rfind with position 0 is a starts-with test: the path is added only when the message does
    // not begin with it.
    error = err.rfind(file.string(), 0) == 0 ? err : file.string() + ": " + err;
    return false;
  }
  // The document again, for the templates its obstacles name.
  engine::Json doc;
  if (!engine::ReadJsonFile(file, engine::file_kinds::kTemplate, doc, err)) {
    error = err;
    return false;
  }
  ClearContainer();
  // Child i of the template's root is paired with node i of the document's children, so the
  // counter has to advance for each child, with or without a node.
  const engine::Json* nodes = doc.contains("children") ? &doc["children"] : nullptr;
  std::size_t i = 0;
  for (engine::GameObject* child : tmpl->root()->children()) {
    // The copy gets the world placement of the template's child; WriteArrangement writes world
    // placement as well, so both directions use the same numbers.
    const engine::Vec3 pos = child->transform().position();
    const engine::Quat rot = child->transform().rotation();
    engine::GameObject* copy = engine_->world().Instantiate(*child);
    copy->transform().SetPositionAndRotation(pos, rot);
    copy->SetParent(&container(), true);
    if (nodes && nodes->is_array() && i < nodes->size())
      RecordTemplateSources((*nodes)[i], *copy, sources_);
    ++i;
  }
  return true;
}

bool Session::WriteArrangement(const fs::path& file, std::string& error) {
  return WriteJsonFileAtomically(file, ContainerToJson("Level", containerObjects(), sources_),
                                 error);
}

// --- commands ----------------------------------------------------------------------

namespace {

// Several options share a field: file is --from for capture and --level for set-color, and colour
// is --color or RGBA. They do not clash, since one command is parsed per run. Kind, colour and
// frames stay text here and are converted in Run.
struct Args {
  std::string content;
  std::int32_t level = 0;
  std::string file;
  std::string out;
  std::string kind;
  std::string colour;
  bool headless = false;
  std::string frames;
  std::string dataDir;
};

fs::path ContentRoot(const Args& a) {
  if (!a.content.empty()) return a.content;
  if (auto found = engine::FindContentRoot()) return *found;
  throw Failure{"cannot find the game's content folder; pass --content DIR"};
}

Session OpenSession(const Args& a) {
  Session s;
  std::string error;
  if (!s.Open(ContentRoot(a), error)) throw Failure{error};
  return s;
}

// error is taken by reference, so Check(s.LoadArrangement(a.file, error), error) works: the text
// is read in the body, after the call has filled it, whichever argument is evaluated first.
void Check(bool ok, const std::string& error) {
  if (!ok) throw Failure{error};
}

// A command whose work logged errors (printed above) fails too, before it writes.
void CheckNoErrors(engine::Engine& eng, std::size_t before, const std::string& what) {
  // The sink's count is not reset, so the caller passes the count from before its work: 2 before
  // and 3 now is reported as 1 error.
  const std::size_t errors = eng.logSink().errorCount() - before;
  if (errors > 0)
    throw Failure{what + ": " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
                  " (above); nothing is written"};
}

int Capture(const Args& a, std::ostream& out) {
  Session s = OpenSession(a);
  std::string error;
  Check(s.LoadArrangement(a.file, error), error);
  const std::size_t count = s.container().childCount();
  LevelConverter& c = s.converter();
  c.levelNumber = a.level;
  // Whether SetLevel added an entry is read from the list's length: growing from 5 to 6 is
  // reported as new entry 6, an unchanged length as the entry of the given number.
  const std::size_t before = c.levelJSON.size();
  Check(c.SetLevel(&error), error);
  const bool appended = c.levelJSON.size() > before;
  out << "captured " << count << " obstacles from " << a.file << " as "
      << (appended ? "new entry " + std::to_string(c.levelJSON.size())
                   : "entry " + std::to_string(a.level))
      << " of " << c.LevelTextFile().string() << "\n";
  return 0;
}

int SpawnLevel(const Args& a, std::ostream& out) {
  Session s = OpenSession(a);
  // The scene's own children must go first, because the spawned objects are paired with their
  // records by index below.
  s.ClearContainer();
  LevelConverter& c = s.converter();
  c.levelNumber = a.level;
  std::string error;
  const std::size_t errors = s.engine().logSink().errorCount();
  // The call stands outside Check because the message is built from levelNumber and error, and C++
  // does not fix the order of argument evaluation: as one expression, the text could be built
  // before the call. levelNumber is read back afterwards, since the entry used may differ from the
  // level asked for.
  if (!c.SpawnLevel(&error)) Check(false, s.LevelSource(c.levelNumber) + ": " + error);
  CheckNoErrors(s.engine(), errors, s.LevelSource(c.levelNumber));
  // Each obstacle is its kind's template with the record applied.
  const std::vector<engine::GameObject*> spawned = s.containerObjects();
  for (std::size_t i = 0; i < spawned.size() && i < c.lets.letDataList.size(); ++i)
    s.sources()[spawned[i]] = "Prefabs/" + Enums::Name(c.lets.letDataList[i].type);
  Check(s.WriteArrangement(a.out, error), error);
  out << "level " << a.level << " (entry " << c.levelNumber << "): " << c.lets.letDataList.size()
      << " obstacles written to " << a.out << "\n";
  return 0;
}

int Spawn(const Args& a, Enums::LetType kind, engine::Color colour, std::ostream& out) {
  Session s = OpenSession(a);
  std::string error;
  std::error_code ec;
  // An existing arrangement grows by the new obstacle.
  if (fs::exists(a.out, ec))
    Check(s.LoadArrangement(a.out, error), error);
  else
    s.ClearContainer();
  LevelConverter& c = s.converter();
  c.letType = kind;
  c.color = colour;
  // Counted after the arrangement is loaded, so that errors logged by the load are not blamed on
  // the spawn.
  const std::size_t errors = s.engine().logSink().errorCount();
  Check(c.Spawn(&error), error);
  CheckNoErrors(s.engine(), errors, "spawn " + Enums::Name(kind));
  // The new obstacle is the container's last child.
  if (s.container().childCount() > 0)
    s.sources()[s.container().child(s.container().childCount() - 1)] =
        "Prefabs/" + Enums::Name(kind);
  Check(s.WriteArrangement(a.out, error), error);
  const std::size_t count = s.container().childCount();
  out << "placed a " << Enums::Name(kind) << " in " << a.out << " (" << count
      << (count == 1 ? " obstacle" : " obstacles") << ")\n";
  return 0;
}

// Makes a live copy of the template, lets the converter recolour it and writes it back. The
// sources are recorded on the fresh copy, while its children still line up with the document, so
// that nested templates are written as references again.
int SetColour(const Args& a, engine::Color colour, std::ostream& out) {
  Session s = OpenSession(a);
  std::string err;
  std::shared_ptr<engine::Template> tmpl = engine::Template::LoadFromFile(a.file, err);
  if (!tmpl) throw Failure{err.rfind(a.file, 0) == 0 ? err : a.file + ": " + err};
  engine::Json doc;
  Check(engine::ReadJsonFile(a.file, engine::file_kinds::kTemplate, doc, err), err);
  engine::GameObject* ref = s.engine().world().Instantiate(*tmpl->root());
  TemplateSources sources;
  RecordTemplateSources(doc, *ref, sources);
  LevelConverter& c = s.converter();
  c.levelRef = ref;
  c.colorLevel = colour;
  const std::size_t errors = s.engine().logSink().errorCount();
  c.SetColor();
  CheckNoErrors(s.engine(), errors, "set-color " + a.file);
  // Without --out the source file itself is replaced, so the error check above has to come before
  // the write.
  const std::string target = a.out.empty() ? a.file : a.out;
  std::string error;
  Check(WriteJsonFileAtomically(target, NodeToJson(*ref, sources, false), error), error);
  out << "recoloured " << a.file << " into " << target << "\n";
  return 0;
}

int PullLevels(const Args& a, std::ostream& out) {
  Session s = OpenSession(a);
  engine::Scene* scene = s.engine().world().activeScene();
  // This has to be a copy: PullLevels adds roots to the scene, and the new ones are found as those
  // not listed here.
  const std::vector<engine::GameObject*> before = scene->roots();
  s.converter().PullLevels();
  std::vector<engine::GameObject*> pulled;
  for (engine::GameObject* r : scene->roots())
    if (std::find(before.begin(), before.end(), r) == before.end()) pulled.push_back(r);
  if (pulled.size() != 20)
    throw Failure{"only " + std::to_string(pulled.size()) +
                  " of the 20 level templates could be laid out (see the errors above)"};
  std::string error;
  Check(WriteJsonFileAtomically(a.out, ContainerToJson("Levels", pulled), error), error);
  out << "laid out 20 levels in " << a.out << "\n";
  return 0;
}

// Loads no scene here, so a bare engine with the game's component types is enough. Problems are a
// result and not a Failure: they are listed on err and the exit code is 1.
int Validate(const Args& a, std::ostream& out, std::ostream& err) {
  engine::Engine eng(ToolConfig(ContentRoot(a)));
  RegisterGameComponents(eng.registry());
  const std::vector<Problem> problems = ValidateContent(eng);
  for (const Problem& p : problems) err << p.file << ": " << p.what << "\n";
  if (!problems.empty()) {
    err << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " found\n";
    return 1;
  }
  out << "content is valid: " << eng.resources().root().string() << "\n";
  return 0;
}

// Runs the game's main scene and not the authoring scene. The level template is looked up first,
// so that a number without one fails before an engine is made. showLevel can be set only once the
// scene is loaded, as its converter does not exist earlier, and is set before RunEngine starts the
// game.
int Preview(const Args& a, std::optional<std::uint64_t> frames) {
  const fs::path content = ContentRoot(a);
  const fs::path level =
      content / "Prefabs" / "Levels" / ("Level" + std::to_string(a.level) + ".json");
  std::error_code ec;
  if (!fs::exists(level, ec))
    throw Failure{level.string() + ": no level template for level " + std::to_string(a.level)};
  engine::EngineConfig config;
  config.headless = a.headless;
  config.fixedTime = a.headless;
  config.frames = frames;
  config.contentRoot = content;
  // The preview's save stays apart from the player's.
  config.dataDir = a.dataDir.empty() ? engine::DefaultDataDir() / "preview" : fs::path(a.dataDir);
  engine::Engine eng(config);
  // The sounds are generated at build time: a source tree takes the build's.
  if (!fs::is_directory(content / "Sounds", ec)) {
    const std::optional<fs::path> built = engine::FindContentRoot();
    if (!built || !fs::is_directory(*built / "Sounds", ec))
      throw Failure{(content / "Sounds").string() +
                    ": missing; the sounds are generated when the game is built: build it "
                    "(cmake --build build) and preview again"};
    eng.resources().MapFolder("Sounds", *built);
  }
  engine::AddEngineSystems(eng);
  InstallGame(eng);
  std::string error;
  if (!eng.scenes().LoadScene("MainScene", error)) throw Failure{"cannot start: " + error};
  LevelConverter* c = eng.world().FindObjectOfType<LevelConverter>();
  if (!c) throw Failure{"the main scene has no LevelConverter to set showLevel on"};
  c->showLevel = true;
  eng.AddSystem(std::make_unique<PreviewSystem>(a.level));
  return engine::RunEngine(eng);
}

}  // namespace

// Works in two stages. The first parses and converts the arguments, and a mistake there ends with
// exit code 2 before an engine exists. The second runs the parsed command, where a Failure ends
// with exit code 1.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "tapclimb-author: level authoring commands on the authoring scene "
      "(Scenes/Authoring.json) of a content folder",
      "tapclimb-author"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tapclimb-author ") + TAPCLIMB_VERSION);
  Args a;
  app.add_option("--content", a.content,
                 "Content root (default: the game's, found as the game finds it)")
      ->type_name("DIR");

  auto* capture = app.add_subcommand("capture", "Capture the obstacles of FILE as level N");
  capture->add_option("N", a.level, "Level number")->required()->check(CLI::PositiveNumber);
  capture->add_option("--from", a.file, "Template file with the arranged obstacles")
      ->required()
      ->type_name("FILE");

  auto* spawnLevel =
      app.add_subcommand("spawn-level", "Rebuild level N from its level text into FILE");
  spawnLevel->add_option("N", a.level, "Level number (6 and above wrap onto 1 to 5)")
      ->required()
      ->check(CLI::PositiveNumber);
  spawnLevel->add_option("--out", a.out, "Template file to write")->required()->type_name("FILE");

  auto* spawn = app.add_subcommand("spawn", "Place one obstacle of KIND in the arrangement FILE");
  spawn->add_option("KIND", a.kind, "Obstacle kind")->required();
  spawn->add_option("--color", a.colour, "Colour of its parts, R,G,B,A from 0 to 1")
      ->required()
      ->type_name("R,G,B,A");
  spawn->add_option("--out", a.out, "Arrangement file (created, or grown when it exists)")
      ->required()
      ->type_name("FILE");

  auto* setColour = app.add_subcommand("set-color", "Recolour a level template");
  setColour->add_option("RGBA", a.colour, "Colour, R,G,B,A from 0 to 1")->required();
  setColour->add_option("--level", a.file, "Level template file")->required()->type_name("FILE");
  setColour->add_option("--out", a.out, "Where to write the result (default: in place)")
      ->type_name("FILE");

  auto* pull = app.add_subcommand("pull-levels", "Lay out the twenty level templates side by side");
  pull->add_option("--out", a.out, "Template file to write")->required()->type_name("FILE");

  auto* validate = app.add_subcommand("validate", "Check the level content and Levels.txt");

  auto* preview = app.add_subcommand("preview", "Play the game with level N shown for preview");
  preview->add_option("N", a.level, "Level number")->required()->check(CLI::PositiveNumber);
  preview->add_flag("--headless", a.headless, "No window; needs --frames");
  preview->add_option("--frames", a.frames, "Run N frames, then exit 0")->type_name("N");
  preview->add_option("--data-dir", a.dataDir, "Where the preview's save lives")->type_name("DIR");

  std::optional<Enums::LetType> kind;
  std::optional<engine::Color> colour;
  std::optional<std::uint64_t> frames;
  try {
    // Name an unknown command plainly rather than as a missing one.
    for (int i = 1; i < argc; ++i) {
      // Finds the first argument that is neither an option nor the value of --content. In
      // "--content dir captur 3" two arguments are skipped and captur is rejected. The loop ends
      // at that first word, so that a number or file name after a valid command is not taken for a
      // command.
      const std::string arg = argv[i];
      if (arg == "--content") {
        ++i;
        continue;
      }
      if (arg.rfind("-", 0) == 0) continue;
      bool known = false;
      // The empty filter makes get_subcommands list the defined commands; without an argument it
      // would list the parsed ones, and nothing is parsed yet.
      for (const CLI::App* sub : app.get_subcommands({})) known = known || sub->get_name() == arg;
      if (!known) throw CLI::ValidationError("COMMAND", "unknown command \"" + arg + "\"");
      break;
    }
    app.parse(argc, argv);
    if (spawn->parsed()) {
      kind = Enums::Parse<Enums::LetType>(a.kind);
      if (!kind)
        throw CLI::ValidationError("KIND",
                                   "\"" + a.kind + "\" is no obstacle kind (" + KindList() + ")");
    }
    if (spawn->parsed() || setColour->parsed()) {
      colour = ParseColour(a.colour);
      if (!colour)
        throw CLI::ValidationError(
            spawn->parsed() ? "--color" : "RGBA",
            "bad value \"" + a.colour + "\": expected R,G,B,A with each channel from 0 to 1");
    }
    if (preview->parsed()) {
      if (!a.frames.empty()) {
        std::uint64_t n = 0;
        // For an unsigned type from_chars takes no sign and no leading space. The pointer test
        // requires the whole text to be used: "60x" stops at the x and is rejected, while a number
        // too large sets ec.
        auto r = std::from_chars(a.frames.data(), a.frames.data() + a.frames.size(), n);
        if (r.ec != std::errc() || r.ptr != a.frames.data() + a.frames.size())
          throw CLI::ValidationError("--frames", "bad value \"" + a.frames + "\"");
        frames = n;
      }
      if (a.headless && !frames) throw CLI::ValidationError("--headless", "needs --frames");
    }
  } catch (const CLI::CallForVersion& e) {
    // This handler must stay ahead of the next one: CallForVersion derives from ParseError, and
    // its exit code 0 would print the help text instead.
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      out << app.help();
      return 0;
    }
    err << "tapclimb-author: " << e.what() << "\n";
    return 2;
  }

  try {
    if (capture->parsed()) return Capture(a, out);
    if (spawnLevel->parsed()) return SpawnLevel(a, out);
    // kind and colour hold values here, because the first stage throws for spawn when either
    // cannot be read.
    if (spawn->parsed()) return Spawn(a, *kind, *colour, out);
    if (setColour->parsed()) return SetColour(a, *colour, out);
    if (pull->parsed()) return PullLevels(a, out);
    if (validate->parsed()) return Validate(a, out, err);
    if (preview->parsed()) return Preview(a, frames);
  } catch (const Failure& f) {
    err << "tapclimb-author: " << f.message << "\n";
    return 1;
  }
  return 2;
}

}  // namespace author
