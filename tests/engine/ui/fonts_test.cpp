#include "engine/render/Fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "tests/support/TestSupport.h"

namespace {

TEST(Fonts, OpensDejaVuAndMeasuresText) {
  engine::Fonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Open(error)) << error;
  EXPECT_TRUE(fonts.ok());

  const auto small = fonts.Measure("Score 12", 32, true);
  const auto large = fonts.Measure("Score 12", 64, true);
  EXPECT_GT(small.width, 0);
  EXPECT_GT(small.height, 0);
  EXPECT_GT(small.ascent, 0);
  EXPECT_LE(small.ascent, small.height);
  // Twice the size is about twice as wide (hinting rounds each glyph).
  EXPECT_NEAR(large.width / small.width, 2.0f, 0.15f);
  // Bold glyphs are wider than regular ones.
  EXPECT_GT(fonts.Measure("Score 12", 32, true).width, fonts.Measure("Score 12", 32, false).width);
}

TEST(Fonts, FontconfigFindsTheFilesOfBothWeights) {
  // The lookup for systems that keep DejaVu elsewhere.
  for (const auto& [pattern, file] : {std::pair{"DejaVu Sans:bold", "DejaVuSans-Bold.ttf"},
                                      std::pair{"DejaVu Sans", "DejaVuSans.ttf"}}) {
    const std::filesystem::path found = engine::MatchFontFile(pattern);
    EXPECT_EQ(found.filename(), file) << pattern << " -> " << found;
    EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;
  }
}

TEST(Fonts, EmptyTextHasLineHeightButNoWidth) {
  engine::Fonts fonts;
  const auto m = fonts.Measure("", 40, false);  // opens on demand
  EXPECT_EQ(m.width, 0);
  EXPECT_GT(m.height, 0);
}

TEST(Fonts, SameSizeGivesSameFontHandle) {
  engine::Fonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Open(error)) << error;
  void* a = fonts.Get(24, true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(fonts.Get(24, true), a);
  EXPECT_NE(fonts.Get(24, false), a);
  EXPECT_NE(fonts.Get(25, true), a);
}

TEST(Fonts, TwoInstancesShareTheLibrary) {
  // The library stays usable after one of two instances goes away.
  auto first = std::make_unique<engine::Fonts>();
  engine::Fonts second;
  std::string error;
  ASSERT_TRUE(first->Open(error)) << error;
  ASSERT_TRUE(second.Open(error)) << error;
  first.reset();
  EXPECT_GT(second.Measure("x", 30, true).width, 0);
}

TEST(Fonts, TheBundledFolderComesBeforeTheSystemFonts) {
  // The two files swapped in the bundled folder: bold text comes out regular.
  testing_support::TempDir bundled;
  const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu";
  std::filesystem::copy_file(system / "DejaVuSans.ttf", bundled / "DejaVuSans-Bold.ttf");
  std::filesystem::copy_file(system / "DejaVuSans-Bold.ttf", bundled / "DejaVuSans.ttf");
  engine::Fonts fonts;
  fonts.SetBundledFolder(bundled.path());
  EXPECT_LT(fonts.Measure("Score 12", 32, true).width, fonts.Measure("Score 12", 32, false).width);
}

}  // namespace
