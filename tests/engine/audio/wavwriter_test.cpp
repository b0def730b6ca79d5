/*
 * Writes a small stereo file through WavWriter, then reads the raw bytes back and checks header
 * fields at fixed offsets and the samples after them. The sizes are checked only after Close has
 * succeeded. A second test covers a path that cannot be opened.
 */
#include "engine/audio/WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestSupport.h"

namespace {

// Builds the value lowest byte first, as RIFF stores it. The unsigned char cast stops a byte of
// 0x80 or more from sign-extending over the higher bits.
std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

TEST(WavWriter, WritesFloatStereoWithItsSizesFilledInOnClose) {
  testing_support::TempDir dir;
  engine::WavWriter w;
  std::string error;
  ASSERT_TRUE(w.Open(dir / "mix.wav", error)) << error;
  const float first[] = {0.5f, -0.25f, 1.0f, -1.0f};
  const float second[] = {0.125f, 0.0f};
  w.Append(first, 2);
  w.Append(second, 1);
  ASSERT_TRUE(w.Close(error)) << error;

  const std::string b = testing_support::ReadFile(dir / "mix.wav");
  ASSERT_GE(b.size(), 58u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(U32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  // Offset 20 holds two 16-bit fields, so the mask keeps the format and drops the channel count.
  EXPECT_EQ(U32(b, 20) & 0xffff, 3u) << "IEEE float";
  EXPECT_EQ(U32(b, 24), 48000u);
  EXPECT_EQ(b.substr(38, 4), "fact");
  EXPECT_EQ(U32(b, 46), 3u) << "frames";
  EXPECT_EQ(b.substr(50, 4), "data");
  // Three frames of two 4-byte floats make 24 bytes.
  EXPECT_EQ(U32(b, 54), 3u * 8);
  float samples[6];
  std::memcpy(samples, b.data() + 58, sizeof samples);
  const float want[] = {0.5f, -0.25f, 1.0f, -1.0f, 0.125f, 0.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(samples[i], want[i]) << i;
}

TEST(WavWriter, AFileThatCannotBeWrittenIsNamed) {
  testing_support::TempDir dir;
  engine::WavWriter w;
  std::string error;
  const auto file = dir / "no-such-folder" / "mix.wav";
  EXPECT_FALSE(w.Open(file, error));
  EXPECT_EQ(error.rfind(file.string() + ": cannot write the audio file", 0), 0u) << error;
  const float frame[] = {0.1f, 0.1f};
  w.Append(frame, 1);  // nothing to write to: no crash
  EXPECT_FALSE(w.open());
}

}  // namespace
