// The one reader of files from outside: regular files only, each kind within
// its limit, and never a hang on a FIFO or a device.

#include "engine/platform/BoundedRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/input/InputScript.h"
#include "engine/render/Shape.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using engine::ReadOutcome;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The name turns up in the error texts and the limit is in bytes, small enough for the cases to
// sit exactly on it (16) and just past it (17).
constexpr engine::FileKind kSmall{"test file", 16};

// What a case puts at the path it is given.
using Make = std::function<void(const fs::path&)>;

// Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a reader
// that simply opens it would hang the test rather than fail it.
void Fifo(const fs::path& p) {
  ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
}
// The device never reaches an end of file. Behind a link it also shows that the kind of the target
// counts, not that of the link.
void LinkToDevice(const fs::path& p) {
  fs::create_symlink("/dev/zero", p);
}
void Folder(const fs::path& p) {
  fs::create_directories(p / "inside");
}

TEST(BoundedRead, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse) {
  struct Case {
    const char* name;
    Make make;
    ReadOutcome outcome;
    // Stays empty for the refused cases, since a refusal must leave no text behind.
    std::string text;     // what is read
    const char* message;  // part of the error
  };
  const Case cases[] = {
      {"a small file", [](const fs::path& p) { WriteFile(p, "{}"); }, ReadOutcome::Read, "{}", ""},
      {"an empty file", [](const fs::path& p) { WriteFile(p, ""); }, ReadOutcome::Read, "", ""},
      {"exactly the limit", [](const fs::path& p) { WriteFile(p, std::string(16, 'x')); },
       ReadOutcome::Read, std::string(16, 'x'), ""},
      {"a link to a small file",
       [](const fs::path& p) {
         // The target lies beside the link in the case's own folder, so it goes away with it.
         WriteFile(p.string() + ".target", "linked");
         fs::create_symlink(p.string() + ".target", p);
       },
       ReadOutcome::Read, "linked", ""},
      {"one byte over the limit", [](const fs::path& p) { WriteFile(p, std::string(17, 'x')); },
       ReadOutcome::TooLarge, "", "is 17 bytes, more than the 16 bytes a test file may have"},
      {"missing", [](const fs::path&) {}, ReadOutcome::Missing, "", "No such file"},
      {"a FIFO", Fifo, ReadOutcome::NotAFile, "", "is a FIFO (named pipe), not a test file"},
      {"a link to /dev/zero", LinkToDevice, ReadOutcome::NotAFile, "",
       "is a device, not a test file"},
      {"a folder", Folder, ReadOutcome::NotAFile, "", "is a folder, not a test file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "input";
    c.make(file);
    // Starts out filled, so that a reader which leaves the caller's old text in place fails the
    // comparison, for an empty file and for a refusal alike.
    std::string text = "left over", error;
    EXPECT_EQ(engine::ReadRegularFile(file, kSmall, text, error), c.outcome) << error;
    EXPECT_EQ(text, c.text);
    if (c.outcome == ReadOutcome::Read) {
      EXPECT_EQ(error, "");
    } else {
      // Searching backwards from position 0 can match only at the start, so this asks for a
      // prefix: the path must come first, not just somewhere in the message.
      EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << "names the file: " << error;
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

TEST(BoundedRead, AFileThatCannotBeOpenedFailsWithTheSystemsReason) {
  TempDir dir;
  const fs::path file = dir / "secret";
  WriteFile(file, "{}");
  fs::permissions(file, fs::perms::none);
  // Root may open a file whatever its permission bits, so the read happens in a child without
  // privileges. The child's results come back through its exit code (0 for the expected outcome)
  // and its stderr (the error text).
  const auto r = testing_support::RunInChild(
      [&] {
        std::string text, error;
        const ReadOutcome outcome = engine::ReadRegularFile(file, kSmall, text, error);
        std::fprintf(stderr, "%s", error.c_str());
        return outcome == ReadOutcome::Failed ? 0 : 1;
      },
      {.unprivileged = true});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, file.string() + ": cannot open the test file: Permission denied");
}

// Every engine reader of content goes through the bounded reader: a FIFO is
// named at once (it used to hang the start), a file over its kind's limit is
// refused without being read (a sparse file: its size costs no disk).
TEST(BoundedRead, EveryContentReaderRefusesFifosAndOversizedFiles) {
  using engine::file_kinds::kMiB;
  // Puts loaders with different signatures behind one call: true when the content was loaded, with
  // the reason for a refusal in the string.
  struct Reader {
    const char* name;
    // Written out here rather than taken from the engine, so raising an engine limit above it
    // breaks the test. Lowering one does not: a file of this size plus one byte is still refused,
    // and the expected text leaves the limit out.
    std::uint64_t limit;
    std::function<bool(const fs::path&, std::string&)> read;
  };
  const Reader readers[] = {
      {"scene", 16 * kMiB,
       [](const fs::path& f, std::string& e) {
         engine::Json doc;
         // This reader is told its kind by the caller; the loaders below are given only a path, so
         // their limits come from within.
         return engine::ReadJsonFile(f, engine::file_kinds::kScene, doc, e);
       }},
      {"template", 16 * kMiB,
       [](const fs::path& f, std::string& e) {
         return engine::Template::LoadFromFile(f, e) != nullptr;
       }},
      {"animation controller", 16 * kMiB,
       [](const fs::path& f, std::string& e) {
         return engine::AnimatorController::LoadFromFile(f, e) != nullptr;
       }},
      {"sprite", 16 * kMiB,
       [](const fs::path& f, std::string& e) {
         return engine::SpriteAsset::LoadFromFile(f, e) != nullptr;
       }},
      {"input script", 64 * kMiB,
       [](const fs::path& f, std::string& e) {
         engine::InputScript script;
         return engine::InputScript::Load(f, script, e);
       }},
      {"sound", 64 * kMiB,
       [](const fs::path& f, std::string& e) {
         return engine::AudioClip::LoadFromFile(f, e) != nullptr;
       }},
  };
  testing_support::HeadlessEngine eng;  // the template reader builds through the engine
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    Fifo(fifo);
    std::string error;
    // A null result or a false one both end up here as false. The message is checked as well,
    // because a loader could also fail for merely disliking the content.
    EXPECT_FALSE(r.read(fifo, error));
    EXPECT_NE(error.find(fifo.string() + ": is a FIFO"), std::string::npos) << error;

    const fs::path big = dir / "big";
    // One byte past the limit is the smallest size that must be refused.
    testing_support::MakeSparseFile(big, r.limit + 1);
    // Cleared so that the text checked next can only come from the second read.
    error.clear();
    EXPECT_FALSE(r.read(big, error));
    // The exact size in the message ties the refusal to the length check and not to a parse error
    // over a file full of zeros.
    EXPECT_NE(
        error.find(big.string() + ": is " + std::to_string(r.limit + 1) + " bytes, more than"),
        std::string::npos)
        << error;
  }
}

}  // namespace
