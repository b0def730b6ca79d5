#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/System.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/WavWriter.h"

namespace engine {

class AudioSource;

// When a window's audio device opens: at once, or when asked (a browser lets a
// page make sound only after the player's first touch, click or key).
enum class AudioStart { Now, OnRequest };

// Mixes the playing sources of active objects. In a window it opens an audio
// device (float32 stereo, 48 kHz) whose callback runs the mixer on SDL's audio
// thread; headless, or while no device is open, a null device moves play
// positions on by each frame's game time instead, so that a device opened later
// takes over the same play positions. Headless with EngineConfig::audioOut,
// the null device mixes what it moves on and writes it to that file, so a run's
// sound is as exact and repeatable as its trace.
//
// Clips load with their headers only; Prepare reads their sound on a worker
// thread (where the engine runs no workers, on the main thread at the start of
// later frames, a few milliseconds a frame). In a run on the fixed frame
// clock the sound is installed in the first frame kPrepareSeconds after it was
// asked for, that frame waiting for a late worker, so every run of the same
// script mixes the same samples; with a real clock, as soon as it is read. A
// headless run that writes no mix never hears a sample and reads none.
class AudioSystem final : public System {
 public:
  static constexpr double kPrepareSeconds = 0.1;
  // How long a frame reads sounds when there is no worker thread to read them.
  static constexpr std::chrono::milliseconds kInlineReadBudget{4};

  explicit AudioSystem(Engine& engine, AudioStart start = AudioStart::Now);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  Mixer& mixer() { return mixer_; }
  bool deviceOpen() const { return device_ != nullptr; }
  // Opens the audio device (the constructor does in a window, unless asked to
  // wait); false, logged, when none opens, and false headless. Play positions
  // carry on from the null device's.
  bool OpenDevice();

  // Reads the clip's sound in the background, once; main thread.
  void Prepare(const std::shared_ptr<AudioClip>& clip);
  // The same through the running engine's audio system, if it has one.
  static void PrepareClip(const std::shared_ptr<AudioClip>& clip);
  // Whether the sound of clips is read at all (not headless without a mix).
  bool readsSound() const { return readsSound_; }

  // Without workers: reads sounds asked for in earlier frames.
  void OnInput(Engine& engine) override;
  // Pushes source settings (loop, volume, clip) to the mixer; the null device
  // then advances by the frame's game time.
  void OnFrameEnd(Engine& engine) override;

  // Completes the audioOut file; false with the first failure, naming the file.
  bool FinishRecording(std::string& error);

 private:
  struct Device;
  void WorkerLoop();

  Engine& engine_;
  Mixer mixer_;
  // After the mixer: the device closes (and its callback stops) first.
  std::unique_ptr<Device> device_;
  bool headless_ = false;
  double carry_ = 0;  // fraction of an audio frame not yet advanced
  std::vector<Mixer::VoiceSettings> settings_;
  std::vector<AudioSource*> sources_;  // kept, so that a frame allocates nothing
  WavWriter recording_;
  std::vector<float> recordBuffer_;
  bool readsSound_ = false;
  bool inlineWorkers_ = false;

  // The reader thread and its jobs.
  std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
  // Without workers: the reads not yet done, and when each sound is due.
  struct InlineJob {
    double due;
    std::function<void()> job;
  };
  std::deque<InlineJob> inlineJobs_;
};

}  // namespace engine
