// The clips the sound generator writes into the built content at build time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbis.h"
#include "engine/platform/BoundedRead.h"

namespace {

TEST(GeneratedSounds, EveryClipLoadsWithItsLengthAndLoopsAreSeamless) {
  struct Case {
    const char* name;
    double seconds;
    bool loop;
  };
  const Case cases[] = {
      {"Back", 0.2, false},         {"EndGame", 1.5, false},  {"InGame", 32, true},
      {"InGameInfinity", 32, true}, {"NewScore", 1.2, false}, {"Play", 0.2, false},
      {"Menu", 32, true},
  };
  const std::filesystem::path dir = std::filesystem::path(TAPCLIMB_CONTENT) / "Sounds";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / (std::string(c.name) + ".ogg");
    std::string error;
    auto clip = engine::AudioClip::LoadFromFile(file, error);
    ASSERT_TRUE(clip) << error << " (the build's sounds target writes these files)";
    // A tolerance of 1e-9 s is far shorter than one audio frame, so a clip that is even one frame
    // too long or too short fails.
    EXPECT_NEAR(clip->length(), c.seconds, 1e-9);
    EXPECT_EQ(clip->streamed(), c.loop) << "the music streams, the jingles are decoded whole";
    // The whole stream, as the mixer gets it.
    std::string bytes, why;
    ASSERT_EQ(engine::ReadRegularFile(file, engine::file_kinds::kSound, bytes, error),
              engine::ReadOutcome::Read)
        << error;
    ASSERT_TRUE(engine::CheckOggPages(bytes, why)) << why;
    auto decoder = engine::VorbisDecoder::Open(bytes, why);
    ASSERT_TRUE(decoder) << why;
    // Room for one stereo frame more than the clip claims. The read below asks for that extra
    // frame, so a stream that runs past its stated length returns too many frames instead of being
    // cut off unnoticed.
    std::vector<std::int16_t> s(clip->frames() * 2 + 2);
    ASSERT_EQ(decoder->ReadStereo(s.data(), clip->frames() + 1), clip->frames())
        << "the stream is exactly as long as its header says";
    const std::size_t n = clip->frames();
    int peak = 0;
    double meanStep = 0;
    for (std::size_t i = 0; i < n; ++i) {
      peak = std::max({peak, std::abs(int{s[2 * i]}), std::abs(int{s[2 * i + 1]})});
      if (i > 0) meanStep += std::abs(s[2 * i] - s[2 * i - 2]);
    }
    // n frames have n - 1 steps between them. Only the left channel is summed, and its mean serves
    // as the yardstick for both channels below.
    meanStep /= static_cast<double>(n - 1);
    EXPECT_GT(peak, 0.3 * 32768) << "audible";
    EXPECT_LT(peak, 0.99 * 32768) << "not clipped";
    for (std::size_t ch = 0; ch < 2; ++ch) {
      const int first = s[ch], last = s[2 * (n - 1) + ch];
      if (c.loop) {
        // When the clip loops, the first frame follows the last, so their difference is one more
        // step in the waveform.
        EXPECT_LT(std::abs(first - last), 3 * meanStep)
            << "the loop point is no louder a step than the music";
      } else {
        // 0.002 * 32768 is about 65.5, so a sample of 65 passes and 66 fails.
        EXPECT_LT(std::abs(first), 0.002 * 32768) << "a jingle starts from silence";
        EXPECT_LT(std::abs(last), 0.002 * 32768) << "and ends in it";
      }
    }
  }
}

}  // namespace
