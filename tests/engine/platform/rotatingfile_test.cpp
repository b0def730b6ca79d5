#include "engine/platform/RotatingFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Rotating : ::testing::Test {
  TempDir dir;
  std::vector<std::string> reports;
  std::filesystem::path file = dir / "events.jsonl";
  std::filesystem::path aside = dir / "events.jsonl.1";
  void Open(engine::RotatingFile& f, const std::filesystem::path& where) {
    f.Open(where, [this](const std::string& m) { reports.push_back(m); });
  }
  // A line of 29 characters: 30 bytes with its newline.
  static std::string Line(int i) {
    return "line " + std::string(22, 'x') + std::to_string(i % 10) + ".";
  }
};

TEST_F(Rotating, KeepsLinesWholeAndOneOlderFileAtTheLimit) {
  engine::RotatingFile f(100);
  Open(f, file);
  for (int i = 0; i < 3; ++i) f.AppendLine(Line(i));  // 90 bytes
  EXPECT_FALSE(std::filesystem::exists(aside));
  f.AppendLine(Line(3));  // would make 120: the three move aside
  EXPECT_EQ(ReadLines(aside), (std::vector<std::string>{Line(0), Line(1), Line(2)}));
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{Line(3)}));
  for (int i = 4; i < 7; ++i) f.AppendLine(Line(i));  // the second rotation replaces the first
  EXPECT_EQ(ReadLines(aside), (std::vector<std::string>{Line(3), Line(4), Line(5)}));
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{Line(6)}));
  EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl.2"));
  EXPECT_TRUE(reports.empty());
}

TEST_F(Rotating, CountsWhatTheFileHeldBeforeAndWritesAnOverlongLineWhole) {
  WriteFile(file, std::string(80, 'o') + "\n");
  engine::RotatingFile f(100);
  Open(f, file);
  f.AppendLine(Line(0));  // 81 + 30 > 100: the earlier run's file moves aside first
  EXPECT_EQ(ReadFile(aside), std::string(80, 'o') + "\n");
  const std::string longLine(250, 'L');
  f.AppendLine(longLine);  // longer than the limit: alone in a fresh file, not cut
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{longLine}));
  EXPECT_EQ(ReadLines(aside), (std::vector<std::string>{Line(0)}));
}

TEST_F(Rotating, AFailedWriteIsReportedOnceWithItsReasonUntilAWriteSucceeds) {
  engine::RotatingFile full;
  Open(full, "/dev/full");  // every write fails: no space left
  for (int i = 0; i < 5; ++i) full.AppendLine(Line(i));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("/dev/full: cannot write"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("No space left on device"), std::string::npos) << reports[0];

  // A folder that does not exist yet: reported at the first attempt, then the
  // lines land once it does.
  reports.clear();
  engine::RotatingFile later;
  Open(later, dir / "missing" / "log.txt");
  later.AppendLine("lost");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("log.txt: cannot open (No such file or directory)"), std::string::npos)
      << reports[0];
  std::filesystem::create_directory(dir / "missing");
  later.AppendLine("kept");
  EXPECT_EQ(ReadLines(dir / "missing" / "log.txt"), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
