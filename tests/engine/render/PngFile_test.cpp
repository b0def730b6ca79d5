/*
 * Checks that images written as PNG read back unchanged and that unusable files are refused.
 * Generated pictures go through a temporary folder, and a refusal has to leave the caller's image
 * alone and give a reason.
 */
#include "engine/render/PngFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Each channel follows its own formula, so swapped channels or axes would show. The cast keeps the
// low 8 bits: y = 20 gives 260, stored as 4.
engine::Image Gradient(int width, int height) {
  engine::Image img;
  img.width = width;
  img.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int v : {x * 7, y * 13, x ^ y, 255 - x})
        img.rgba.push_back(static_cast<std::uint8_t>(v));
  return img;
}

TEST(PngFile, WrittenImagesReadBackPixelForPixel) {
  testing_support::TempDir dir;
  const engine::Image written = Gradient(37, 21);
  std::string error;
  ASSERT_TRUE(engine::WritePng(written, dir / "a.png", error)) << error;
  engine::Image read;
  ASSERT_TRUE(engine::ReadPng(dir / "a.png", read, error)) << error;
  EXPECT_EQ(read.width, written.width);
  EXPECT_EQ(read.height, written.height);
  EXPECT_EQ(read.rgba, written.rgba);
}

// A file that cannot be read as a PNG reads nothing and says why.
TEST(PngFile, BadFilesAreRefusedWithTheReason) {
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(engine::WritePng(Gradient(16, 16), dir / "good.png", error)) << error;
  const std::string good = testing_support::ReadFile(dir / "good.png");
  // The writer accepts a side over the limit; it is the reader that has to refuse it.
  ASSERT_TRUE(engine::WritePng(Gradient(engine::kMaxPngSide + 1, 1), dir / "wide.png", error))
      << error;
  testing_support::WriteFile(dir / "text.png", "not a picture");
  testing_support::WriteFile(dir / "cut.png", good.substr(0, good.size() / 2));
  struct Case {
    const char* file;
    const char* says;  // part of the reason
  };
  for (const Case& c : {Case{"missing.png", ""}, Case{"text.png", ""}, Case{"cut.png", ""},
                        Case{"wide.png", "8193x1 pixels"}}) {
    SCOPED_TRACE(c.file);
    engine::Image out;
    // A marker value: if the reader touched the image before refusing the file, the 3 would be
    // gone.
    out.width = 3;
    std::string why;
    EXPECT_FALSE(engine::ReadPng(dir / c.file, out, why));
    EXPECT_FALSE(why.empty());
    // An empty expected text is found in every string, so for those cases the check above, that a
    // reason exists at all, is the one that counts.
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(out.width, 3) << "a refused file changed the image";
  }
  EXPECT_FALSE(engine::WritePng(engine::Image{}, dir / "empty.png", error));
  // Missing folders are not created by the writer; the call fails.
  EXPECT_FALSE(engine::WritePng(Gradient(2, 2), dir / "no/such/folder/x.png", error));
}

}  // namespace
