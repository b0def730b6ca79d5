// The music the sound generator writes meets its figures, measured from the
// built clips as the game decodes them (and, for the melody and the drums, from
// the stems the generator writes beside the build).
#include <gtest/gtest.h>

#include <map>

#include "apps/tools/audiostats/Analysis.h"
#include "apps/tools/audiostats/ClipFiles.h"

using namespace audiostats;

namespace {

namespace fs = std::filesystem;

// Reads the Sounds folder into decoded signals and file sizes, both looked up by clip name. A
// constructor cannot use ASSERT, so a read error is only recorded as a failure and the test goes
// on; that is why the tests check that a name is present before calling at(), which would throw.
struct Built {
  std::map<std::string, Signal> clips;
  std::map<std::string, std::uintmax_t> bytes;
  Built() {
    std::string error;
    if (!ReadClipFolder(fs::path(TAPCLIMB_CONTENT) / "Sounds", clips, bytes, error))
      ADD_FAILURE() << error;
  }
};

// The folder is read on the first call and shared by both tests, so a read error is reported in
// whichever test asks first.
const Built& Clips() {
  static const Built built;
  return built;
}

TEST(GeneratedMusic, LoopsAreLongVariedAndMadeForAPhoneSpeaker) {
  struct Loop {
    const char* name;
    double bpm;
  } loops[] = {{"Menu", 90}, {"InGame", 135}, {"InGameInfinity", 150}};
  std::uintmax_t music = 0;
  // Starting values far beyond real levels, so the first loop replaces all four.
  double quietest = 1e9, loudest = -1e9, quietestLufs = 1e9, loudestLufs = -1e9;
  for (const Loop& l : loops) {
    SCOPED_TRACE(l.name);
    ASSERT_TRUE(Clips().clips.count(l.name));
    const Signal& s = Clips().clips.at(l.name);
    music += Clips().bytes.at(l.name);
    EXPECT_GE(s.seconds(), 32.0);
    const Repeat r = StrongestRepeat(s, 1.0);
    EXPECT_LT(r.correlation, 0.8) << "repeats itself after " << r.lag << " s";
    const Bands b = BandEnergy(s);
    EXPECT_LE(b.below200, 0.35);
    EXPECT_GE(b.above4k, 0.02);
    const Tempo t = EstimateTempo(s, 70, 170);
    // The margin is one percent of the tempo: at 135, a result from 133.65 to 136.35 passes.
    EXPECT_NEAR(t.bpm, l.bpm, l.bpm * 0.01) << "a steady beat at its tempo";
    quietest = std::min(quietest, RmsDb(s));
    loudest = std::max(loudest, RmsDb(s));
    quietestLufs = std::min(quietestLufs, IntegratedLoudness(s));
    loudestLufs = std::max(loudestLufs, IntegratedLoudness(s));

    Signal melody, drums;
    std::string error;
    const fs::path stems = TAPCLIMB_SOUND_STEMS;
    ASSERT_TRUE(ReadWav(stems / (std::string(l.name) + ".melody.wav"), melody, error)) << error;
    ASSERT_TRUE(ReadWav(stems / (std::string(l.name) + ".drums.wav"), drums, error)) << error;
    const PitchRange p = FundamentalRange(melody);
    EXPECT_GE(p.low, 300);
    EXPECT_LE(p.high, 3000);
    EXPECT_GE(BandEnergy(melody).from300to3k, 0.8);
    // Powers are compared, not shares, because the two sides are different signals: the drums
    // above 4 kHz must amount to two percent of the built loop's whole power. The 1e9 stands for
    // no upper limit.
    EXPECT_GE(BandPower(drums, 4000, 1e9) / BandPower(s, 0, 1e9), 0.02) << "the drums' own top end";
  }
  EXPECT_LE(loudest - quietest, 1.0) << "RMS";
  EXPECT_LE(loudestLufs - quietestLufs, 1.0) << "LUFS";
  EXPECT_LE(music, 1500u * 1000) << "all music together";
}

TEST(GeneratedMusic, JinglesStandOutOfTheMusicInItsKey) {
  const auto& c = Clips().clips;
  for (const char* jingle : {"EndGame", "NewScore", "Play"})
    for (const char* loop : {"Menu", "InGame", "InGameInfinity"}) {
      SCOPED_TRACE(std::string(jingle) + " over " + loop);
      ASSERT_TRUE(c.count(jingle) && c.count(loop));
      // Levels are in decibels, so they are subtracted: a jingle at -12 over a loop at -18 gives 6
      // and passes.
      EXPECT_GE(RmsDb(c.at(jingle)) - RmsDb(c.at(loop)), 5.5);
    }
  struct Key {
    const char* clip;
    const char* of;
  } keys[] = {{"NewScore", "InGameInfinity"}, {"Play", "Menu"}};
  for (const Key& k : keys) {
    SCOPED_TRACE(std::string(k.clip) + " in the key of " + k.of);
    // The music sets the scale; the jingle must both match it best and keep 95% of its chroma
    // inside it.
    const int scale = BestScale(Chroma(c.at(k.of)));
    EXPECT_EQ(BestScale(Chroma(c.at(k.clip))), scale);
    EXPECT_GE(InScale(Chroma(c.at(k.clip)), scale), 0.95);
  }
}

}  // namespace
