#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "tests/engine/audio/AudioTestSupport.h"

using audio_test::Constant;
using audio_test::WavBytes;
using engine::AudioClip;
using engine::AudioFormat;
using engine::AudioSource;
using engine::Mixer;
using testing_support::WriteFile;

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- clips from WAV files ---------------------------------------------------------

TEST(AudioClipFile, LoadsAWavAndConvertsItToFloatStereoAtTheMixerRate) {
  struct Case {
    const char* what;
    int rate, channels, frames;
    std::function<float(double t, int channel)> signal;  // written and expected
    double tolerance;
  };
  const Case cases[] = {
      {"48 kHz stereo passes through", 48000, 2, 24000,
       [](double, int c) { return c == 0 ? 0.25f : -0.5f; }, 1e-4},
      {"44.1 kHz mono is resampled onto both channels", 44100, 1, 44100,
       [](double, int) { return 0.5f; }, 2e-3},
      {"a 441 Hz tone keeps its pitch and phase", 44100, 2, 22050,
       [](double t, int c) { return static_cast<float>(0.6 * std::sin(2 * kPi * 441 * t + c)); },
       1e-2},
      {"22.05 kHz stereo", 22050, 2, 11025,
       [](double t, int) { return static_cast<float>(0.4 * std::sin(2 * kPi * 200 * t)); }, 1e-2},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "clip.wav";
    WriteFile(file, WavBytes(c.rate, c.channels, c.frames, [&](int f, int ch) {
                return c.signal(static_cast<double>(f) / c.rate, ch);
              }));
    std::string error;
    auto clip = AudioClip::LoadFromFile(file, error);
    ASSERT_TRUE(clip) << error;
    const double seconds = static_cast<double>(c.frames) / c.rate;
    EXPECT_EQ(clip->frames(),
              static_cast<std::size_t>(std::lround(seconds * AudioFormat::kSampleRate)));
    EXPECT_DOUBLE_EQ(clip->length(), seconds);
    // Away from the ends, the converted samples follow the written signal.
    for (std::size_t f = clip->frames() / 4; f < clip->frames() * 3 / 4; f += 997) {
      const double t = static_cast<double>(f) / AudioFormat::kSampleRate;
      const int right = c.channels == 2 ? 1 : 0;
      EXPECT_NEAR(clip->samples()[2 * f], c.signal(t, 0), c.tolerance) << "frame " << f;
      EXPECT_NEAR(clip->samples()[2 * f + 1], c.signal(t, right), c.tolerance) << "frame " << f;
    }
  }
}

TEST(AudioClipFile, ALoopStaysSeamlessThroughResampling) {
  // 100 whole periods of 441 Hz in one second at 44.1 kHz: a perfect loop.
  testing_support::TempDir dir;
  WriteFile(dir / "loop.wav", WavBytes(44100, 2, 44100, [](int f, int) {
              return static_cast<float>(0.5 * std::sin(2 * kPi * 441 * f / 44100.0));
            }));
  std::string error;
  auto clip = AudioClip::LoadFromFile(dir / "loop.wav", error);
  ASSERT_TRUE(clip) << error;
  const auto& s = clip->samples();
  const std::size_t n = clip->frames();
  const double maxStep =
      0.5 * 2 * kPi * 441 / AudioFormat::kSampleRate;  // steepest slope per frame
  EXPECT_LT(std::fabs(s[0] - s[2 * (n - 1)]), maxStep * 1.05)
      << "wrapping from the last frame to the first";
  EXPECT_NEAR(s[0], 0.0, 1e-2);
  EXPECT_NEAR(s[2 * (n - 1)], 0.5 * std::sin(-2 * kPi * 441 / AudioFormat::kSampleRate), 1e-2);
}

TEST(AudioClipFile, MalformedOrMissingFilesNameTheFile) {
  testing_support::TempDir dir;
  const std::string good = WavBytes(48000, 2, 100, [](int, int) { return 0.1f; });
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text", "this is not a sound"},
      {"header cut short", good.substr(0, 20)},
      {"a RIFF file of another kind", "RIFF\x10\0\0\0AVI LIST\0\0\0\0" + std::string(8, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "bad.wav";
    WriteFile(file, c.bytes);
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFromFile(file, error));
    EXPECT_EQ(error.rfind(file.string() + ": not a readable WAV file", 0), 0u) << error;
  }
  std::string error;
  EXPECT_FALSE(AudioClip::LoadFromFile(dir / "absent.wav", error));
  EXPECT_NE(error.find("absent.wav: cannot open"), std::string::npos) << error;

  testing_support::HeadlessEngine h;
  h.AddContent("Sounds/Broken.wav", "RIFF");
  EXPECT_FALSE(h.engine->resources().Load<AudioClip>("Sounds\\Broken", &error));
  EXPECT_NE(error.find("Broken.wav: not a readable WAV file"), std::string::npos) << error;
}

// --- the mixing function ------------------------------------------------------------

TEST(AudioMixer, OutputIsTheSumOfThePlayingVoicesScaledByVolume) {
  Mixer m;
  const Mixer::VoiceId a = m.Add(), b = m.Add(), silent = m.Add();
  m.SetClip(a, Constant(1, 0.1f, 0.2f));
  m.SetClip(b, Constant(1, 0.3f, -0.1f));
  m.SetClip(silent, Constant(1, 0.7f, 0.7f));  // never played
  m.SetVolume(b, 0.5f);
  m.Play(a);
  m.Play(b);
  std::vector<float> out(480 * 2, 9.0f);
  m.Mix(out.data(), 480);
  for (std::size_t f = 0; f < 480; ++f) {
    ASSERT_FLOAT_EQ(out[2 * f], 0.1f + 0.15f) << f;
    ASSERT_FLOAT_EQ(out[2 * f + 1], 0.2f - 0.05f) << f;
  }
  EXPECT_DOUBLE_EQ(m.State(a).time, 0.01);

  m.SetVolume(b, 1);
  m.SetClip(a, Constant(1, 0.8f, -0.8f));
  m.Play(a);
  m.SetClip(b, Constant(1, 0.8f, -0.8f));
  m.Play(b);
  m.Mix(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 1.0f) << "the sum is clamped";
  EXPECT_FLOAT_EQ(out[1], -1.0f);

  m.Stop(a);
  m.Stop(b);
  m.Mix(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f) << "no voice playing: silence";
}

TEST(AudioMixer, LoopingWrapsWithinABufferAndAOneShotStopsAtItsEnd) {
  auto ramp = AudioClip::FromSamples({0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f});
  Mixer m;
  const Mixer::VoiceId loop = m.Add(), once = m.Add();
  m.SetClip(loop, ramp);
  m.SetLoop(loop, true);
  m.Play(loop);
  std::vector<float> out(7 * 2);
  m.Mix(out.data(), 7);
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
  for (int f = 0; f < 7; ++f) EXPECT_FLOAT_EQ(out[2 * f], expected[f]) << f;
  EXPECT_TRUE(m.State(loop).playing);
  EXPECT_DOUBLE_EQ(m.State(loop).time, 1.0 / AudioFormat::kSampleRate);

  m.Stop(loop);
  m.SetClip(once, ramp);
  m.Play(once);
  m.Mix(out.data(), 5);
  const float oneShot[] = {0.1f, 0.2f, 0.3f, 0, 0};
  for (int f = 0; f < 5; ++f) EXPECT_FLOAT_EQ(out[2 * f], oneShot[f]) << f;
  EXPECT_FALSE(m.State(once).playing);
  EXPECT_DOUBLE_EQ(m.State(once).time, 3.0 / AudioFormat::kSampleRate) << "it stops at its end";

  const Mixer::VoiceId none = m.Add();
  m.Play(none);
  EXPECT_FALSE(m.State(none).playing) << "a voice without a clip does not play";
}

// --- sources on the null device -----------------------------------------------------

struct NullDevice : ::testing::Test {
  testing_support::HeadlessEngine h;  // frames of 1/60 s: 800 audio frames each
  engine::AudioSystem* audio = nullptr;
  NullDevice() {
    auto sys = std::make_unique<engine::AudioSystem>(*h.engine);
    audio = sys.get();
    h.engine->AddSystem(std::move(sys));
    h.world().CreateScene("Test");
  }
  AudioSource* Source(double seconds, bool loop, engine::GameObject* parent = nullptr) {
    auto* s = h.world().CreateObject("speaker", parent)->AddComponent<AudioSource>();
    s->SetClip(Constant(seconds, 0.1f, 0.1f));
    s->loop = loop;
    return s;
  }
};

TEST_F(NullDevice, PlayPositionFollowsGameTime) {
  EXPECT_FALSE(audio->deviceOpen());
  AudioSource* s = Source(1, false);
  s->Play();
  h.Frames(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.5);
  h.engine->time().timeScale = 0;
  h.Frames(10);
  EXPECT_DOUBLE_EQ(s->time(), 0.5) << "a time scale of 0 holds the position";
  h.engine->time().timeScale = 1;
  s->SetTime(0.25);
  EXPECT_DOUBLE_EQ(s->time(), 0.25);
  h.Frames(6);
  EXPECT_DOUBLE_EQ(s->time(), 0.35);
}

TEST_F(NullDevice, ALoopWrapsAndAOneShotStopsAtItsEnd) {
  AudioSource* looping = Source(1, true);
  AudioSource* once = Source(1, false);
  looping->Play();
  once->Play();
  h.Frames(75);  // 1.25 s
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_DOUBLE_EQ(looping->time(), 0.25);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_DOUBLE_EQ(once->time(), once->clipLength()) << "a finished one-shot rests at its end";

  once->Play();
  EXPECT_TRUE(once->isPlaying());
  EXPECT_DOUBLE_EQ(once->time(), 0.0) << "Play starts from the beginning";
  h.Frames(3);
  once->Stop();
  EXPECT_FALSE(once->isPlaying());
  EXPECT_DOUBLE_EQ(once->time(), 0.0);
}

TEST_F(NullDevice, LoopSetAfterPlayTakesEffect) {
  AudioSource* s = Source(1, false);
  s->Play();
  s->loop = true;  // a plain field, set after Play
  h.Frames(75);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.25);
}

TEST_F(NullDevice, ASourceOnAnInactiveObjectIsSilent) {
  engine::GameObject* parent = h.world().CreateObject("parent");
  AudioSource* s = Source(1, true, parent);
  s->Play();
  h.Frames(6);
  parent->SetActive(false);
  EXPECT_FALSE(s->isPlaying()) << "deactivation stops the source";
  EXPECT_DOUBLE_EQ(s->time(), 0.0);
  s->Play();
  h.Frames(6);
  EXPECT_FALSE(s->isPlaying()) << "Play on an inactive object does nothing";
  EXPECT_DOUBLE_EQ(s->time(), 0.0);

  s->playOnAwake = false;
  parent->SetActive(true);
  EXPECT_FALSE(s->isPlaying());
  parent->SetActive(false);
  s->playOnAwake = true;
  parent->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "activation plays on awake from the start";
  h.Frames(6);
  EXPECT_DOUBLE_EQ(s->time(), 0.1);
}

TEST_F(NullDevice, SceneSourcesLoadTheirClipAndPlayOnAwake) {
  h.AddContent("Sounds/Tone.wav", WavBytes(48000, 2, 24000, [](int, int) { return 0.2f; }));
  ASSERT_TRUE(h.LoadScene("Music", R"({"objects": [{"name": "Player", "components": [
      {"type": "AudioSource", "clip": "Sounds\\Tone", "loop": true, "volume": 0.5}]}]})"));
  auto* s = h.world().Find("Player")->GetComponent<AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->clipLength(), 0.5);
  EXPECT_TRUE(s->isPlaying());
  h.Frames(45);
  EXPECT_DOUBLE_EQ(s->time(), 0.25);
}

TEST_F(NullDevice, ATemplateIsSilentAndItsCopyPlaysOnAwake) {
  h.AddContent("Sounds/Tone.wav", WavBytes(48000, 2, 4800, [](int, int) { return 0.2f; }));
  h.AddContent("Prefabs/Jingle.json", R"({"name": "Jingle", "components": [
      {"type": "AudioSource", "clip": "Sounds/Tone"}]})");
  std::string error;
  auto t = h.engine->resources().Load<engine::Template>("Prefabs/Jingle", &error);
  ASSERT_TRUE(t) << error;
  auto* original = t->root()->GetComponent<AudioSource>();
  original->Play();
  EXPECT_FALSE(original->isPlaying()) << "a template is outside the world";
  auto* copy = h.world().Instantiate(*t->root())->GetComponent<AudioSource>();
  EXPECT_TRUE(copy->isPlaying());
  EXPECT_EQ(audio->mixer().voiceCount(), 1u);
}

TEST_F(NullDevice, ANewClipStopsTheSourceAndDestroyingItFreesItsVoice) {
  AudioSource* s = Source(1, true);
  s->Play();
  h.Frames(3);
  s->SetClip(Constant(2, 0, 0));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->clipLength(), 2.0);
  s->Play();
  h.Frames(3);
  EXPECT_DOUBLE_EQ(s->time(), 0.05);

  const std::size_t voices = audio->mixer().voiceCount();
  h.world().Destroy(s->gameObject());
  h.Frames(1);
  EXPECT_EQ(audio->mixer().voiceCount(), voices - 1);
}

TEST(AudioSourceWithoutSystem, RemembersThatItWasStarted) {
  testing_support::HeadlessEngine h;
  h.world().CreateScene("Test");
  auto* s = h.world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(1, 0, 0));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.0);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

// --- a real SDL device (no window needed) --------------------------------------------

struct WindowedEngine {
  testing_support::TempDir content, data;
  std::unique_ptr<engine::Engine> engine;
  explicit WindowedEngine(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    engine::EngineConfig c;
    c.headless = false;
    c.quietLog = true;
    c.contentRoot = content.path();
    c.dataDir = data.path();
    engine = std::make_unique<engine::Engine>(c);
  }
  ~WindowedEngine() {
    engine.reset();
    unsetenv("SDL_AUDIODRIVER");
  }
};

TEST(AudioDevice, TheDeviceCallbackMovesPlayPositionsOnItsOwnThread) {
  WindowedEngine w("dummy");
  auto sys = std::make_unique<engine::AudioSystem>(*w.engine);
  ASSERT_TRUE(sys->deviceOpen()) << testing_support::ReadFile(w.data.path() / "tapclimb.log");
  w.engine->AddSystem(std::move(sys));
  w.engine->world().CreateScene("Test");
  auto* s = w.engine->world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(10, 0.1f, 0.1f));
  s->Play();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->time() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(s->time(), 0.0) << "the audio thread mixes without any frame running";
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentOnTheNullDevice) {
  WindowedEngine w("no-such-driver");
  auto sys = std::make_unique<engine::AudioSystem>(*w.engine);
  EXPECT_FALSE(sys->deviceOpen());
  const std::string log = testing_support::ReadFile(w.data.path() / "tapclimb.log");
  EXPECT_NE(log.find("audio is off"), std::string::npos) << log;
  EXPECT_NE(log.find("the game runs silent"), std::string::npos) << log;
  EXPECT_EQ(log.find("--headless"), std::string::npos) << log;
  w.engine->AddSystem(std::move(sys));
  w.engine->world().CreateScene("Test");
  auto* s = w.engine->world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(10, 0.1f, 0.1f));
  s->Play();
  for (int i = 0; i < 6; ++i) w.engine->RunFrame();
  EXPECT_NEAR(s->time(), 0.1, 1e-9) << "play positions still follow game time";
}

// A browser's device opens at the player's first touch; until then the null
// device keeps the audio state, and the device plays on from it.
TEST(AudioDevice, ADeviceOpenedOnRequestPlaysOnFromTheNullDevicesPositions) {
  {
    testing_support::HeadlessEngine headless;
    engine::AudioSystem silent(*headless.engine, engine::AudioStart::OnRequest);
    EXPECT_FALSE(silent.OpenDevice()) << "headless runs stay on the null device";
  }
  WindowedEngine w("dummy");
  auto sys = std::make_unique<engine::AudioSystem>(*w.engine, engine::AudioStart::OnRequest);
  engine::AudioSystem* audio = sys.get();
  EXPECT_FALSE(audio->deviceOpen());
  w.engine->AddSystem(std::move(sys));
  w.engine->world().CreateScene("Test");
  auto* s = w.engine->world().CreateObject("o")->AddComponent<AudioSource>();
  s->SetClip(Constant(10, 0.1f, 0.1f));
  s->Play();
  for (int i = 0; i < 6; ++i) w.engine->RunFrame();
  EXPECT_NEAR(s->time(), 0.1, 1e-9) << "the null device moves it by game time";
  ASSERT_TRUE(audio->OpenDevice()) << testing_support::ReadFile(w.data.path() / "tapclimb.log");
  EXPECT_TRUE(audio->OpenDevice()) << "a second request keeps the open device";
  EXPECT_GE(s->time(), 0.1) << "not rewound";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->time() < 0.15 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(s->time(), 0.15) << "the audio thread moves it on without frames";
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace
