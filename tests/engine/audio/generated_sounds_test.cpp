// The clips the sound generator writes into the built content at build time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace {

TEST(GeneratedSounds, EveryClipLoadsWithItsLengthAndLoopsAreSeamless) {
  struct Case {
    const char* name;
    double seconds;
    bool loop;
  };
  const Case cases[] = {
      {"Back", 0.2, false},         {"EndGame", 1.5, false},  {"InGame", 16, true},
      {"InGameInfinity", 16, true}, {"NewScore", 1.2, false}, {"Play", 0.2, false},
      {"Menu", 16, true},
  };
  const std::filesystem::path dir = std::filesystem::path(TAPCLIMB_CONTENT) / "Sounds";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = engine::AudioClip::LoadFromFile(dir / (std::string(c.name) + ".wav"), error);
    ASSERT_TRUE(clip) << error << " (the build's sounds target writes these files)";
    EXPECT_NEAR(clip->length(), c.seconds, 1e-3);
    const auto& s = clip->samples();
    const std::size_t n = clip->frames();
    float peak = 0;
    double meanStep = 0;
    for (std::size_t i = 0; i < n; ++i) {
      peak = std::max({peak, std::fabs(s[2 * i]), std::fabs(s[2 * i + 1])});
      if (i > 0) meanStep += std::fabs(s[2 * i] - s[2 * i - 2]);
    }
    meanStep /= static_cast<double>(n - 1);
    EXPECT_GT(peak, 0.3f) << "audible";
    EXPECT_LT(peak, 0.99f) << "not clipped";
    for (int ch = 0; ch < 2; ++ch) {
      const float first = s[static_cast<std::size_t>(ch)],
                  last = s[2 * (n - 1) + static_cast<std::size_t>(ch)];
      if (c.loop) {
        EXPECT_LT(std::fabs(first - last), 2 * meanStep)
            << "the loop point is no louder a step than the music";
      } else {
        EXPECT_LT(std::fabs(first), 1e-3) << "a jingle starts from silence";
        EXPECT_LT(std::fabs(last), 1e-3) << "and ends in it";
      }
    }
  }
}

}  // namespace
