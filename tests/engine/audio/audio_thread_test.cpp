// Runs under the thread sanitizer too: the main thread drives sources while
// another thread plays the part of SDL's audio callback.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {

TEST(AudioThread, MainThreadChangesSourcesWhileTheMixerCallbackRuns) {
  testing_support::HeadlessEngine h;
  auto sys = std::make_unique<engine::AudioSystem>(*h.engine);
  engine::Mixer& mixer = sys->mixer();
  h.engine->AddSystem(std::move(sys));
  h.world().CreateScene("Test");

  auto shortClip = audio_test::Constant(0.05, 0.1f, -0.1f);
  auto longClip = audio_test::Constant(0.5, 0.2f, 0.2f);
  engine::GameObject* holder = h.world().CreateObject("holder");
  auto* a = h.world().CreateObject("a", holder)->AddComponent<engine::AudioSource>();
  auto* b = h.world().CreateObject("b")->AddComponent<engine::AudioSource>();
  a->SetClip(longClip);
  b->SetClip(shortClip);

  std::atomic<bool> stop{false};
  std::atomic<int> buffers{0};
  std::thread callback([&] {
    std::vector<float> out(480 * 2);
    while (!stop.load()) {
      mixer.Mix(out.data(), 480);
      for (float v : out)
        if (v < -1.0f || v > 1.0f) ADD_FAILURE() << "unclamped sample " << v;
      buffers.fetch_add(1);
    }
  });

  for (int i = 0; i < 3000; ++i) {
    switch (i % 10) {
      case 0:
        a->Play();
        break;
      case 1:
        b->loop = !b->loop;
        b->Play();
        break;
      case 2:
        a->SetTime(0.01 * (i % 40));
        break;
      case 3:
        b->SetClip(i % 20 == 3 ? longClip : shortClip);
        break;
      case 4:
        holder->SetActive(i % 20 != 4);
        break;
      case 5:
        a->volume = static_cast<float>(i % 7) / 7.0f;
        break;
      case 6: {
        // A source that comes and goes, voice and all.
        auto* c = h.world().CreateObject("c")->AddComponent<engine::AudioSource>();
        c->SetClip(shortClip);
        c->Play();
        h.world().Destroy(c->gameObject());
        break;
      }
      case 7:
        b->Stop();
        break;
      default:
        h.Frames(1);
        break;  // the null device advances on this thread
    }
    const double t = a->time();
    ASSERT_GE(t, 0.0);
    ASSERT_LE(t, a->clipLength());
    (void)b->isPlaying();
  }
  // Let the callback run at least a few times after the last change.
  const int seen = buffers.load();
  while (buffers.load() < seen + 3) std::this_thread::yield();
  stop.store(true);
  callback.join();
  EXPECT_GT(buffers.load(), 3);
  h.Frames(1);
  EXPECT_EQ(mixer.voiceCount(), 2u) << "the short-lived sources left no voices behind";
}

}  // namespace
