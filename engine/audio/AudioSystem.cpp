#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {

void SDLCALL MixCallback(void* user, Uint8* stream, int len) {
  static_cast<Mixer*>(user)->Mix(
      reinterpret_cast<float*>(stream),
      static_cast<std::size_t>(len) / (sizeof(float) * AudioFormat::kChannels));
}

}  // namespace

// The SDL audio subsystem and one open device; closing waits for the callback.
struct AudioSystem::Device {
  SDL_AudioDeviceID id = 0;
  bool paused = false;
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device() {
    if (id) SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

AudioSystem::AudioSystem(Engine& engine, AudioStart start)
    : engine_(engine),
      headless_(engine.headless()),
      inlineWorkers_(engine.config().Setting("workers") == "inline") {
  if (engine.headless() && !engine.config().audioOut.empty()) {
    std::string error;
    if (!recording_.Open(engine.config().audioOut, error)) {
      Log::Error(error);
      engine.Quit(1);
    }
  }
  readsSound_ = !engine.headless() || recording_.open();
  if (!engine.headless() && start == AudioStart::Now) OpenDevice();
}

bool AudioSystem::OpenDevice() {
  if (device_) return true;
  if (headless_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Error(std::string("audio is off: SDL audio does not start (") + SDL_GetError() +
               "); the game runs silent");
    return false;
  }
  auto device = std::make_unique<Device>();
  SDL_AudioSpec want{};
  want.freq = AudioFormat::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioFormat::kChannels;
  want.samples = 512;  // about 10 ms
  want.callback = MixCallback;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants.
  device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device->id == 0) {
    Log::Error(std::string("audio is off: no audio device opens (") + SDL_GetError() +
               "); the game runs silent");
    return false;  // the device's destructor quits the subsystem again
  }
  SDL_PauseAudioDevice(device->id, 0);
  device_ = std::move(device);
  return true;
}

AudioSystem::~AudioSystem() {
  {
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
    jobs_.clear();
  }
  jobsReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void AudioSystem::WorkerLoop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(jobsMutex_);
      jobsReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void AudioSystem::Prepare(const std::shared_ptr<AudioClip>& clip) {
  if (!readsSound_ || !clip || clip->data() || clip->file().empty() || !clip->MarkRequested())
    return;
  MainThreadQueue& queue = engine_.tasks();
  const double dueTime = queue.deterministic() ? engine_.RealTime() + kPrepareSeconds : 0;
  auto expectation = queue.Expect(dueTime);
  auto job = [clip, expectation] {
    std::string error;
    std::shared_ptr<const AudioClipData> data = clip->Read(error);
    MainThreadQueue::Fulfil(expectation, [clip, data, error] {
      if (data)
        clip->Install(data);
      else
        Log::Error(error + "; the sound stays silent");
    });
  };
  if (inlineWorkers_) {
    // No worker thread: read between later frames' steps, as a worker would
    // beside them, so the frame that asks for every sound (the main scene's
    // first) is not held up by reading them all; by its due time at the latest.
    inlineJobs_.push_back({dueTime, std::move(job)});
    return;
  }
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
  }
  jobsReady_.notify_one();
  if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
}

void AudioSystem::PrepareClip(const std::shared_ptr<AudioClip>& clip) {
  if (Engine* e = Engine::TryGet())
    if (AudioSystem* s = e->FindSystem<AudioSystem>()) s->Prepare(clip);
}

void AudioSystem::OnInput(Engine& engine) {
  if (inlineJobs_.empty()) return;
  // A few milliseconds a frame, in the order asked, and every sound due in this
  // frame (the main-thread queue installs it later in the frame, waiting for it).
  const double now = engine.time().realtimeSinceStartup;
  const auto start = std::chrono::steady_clock::now();
  while (!inlineJobs_.empty() && (inlineJobs_.front().due <= now + 1e-9 ||
                                  std::chrono::steady_clock::now() - start < kInlineReadBudget)) {
    std::function<void()> job = std::move(inlineJobs_.front().job);
    inlineJobs_.pop_front();
    job();
  }
}

void AudioSystem::OnFrameEnd(Engine& engine) {
  // Fields a frame's steps may have set directly.
  settings_.clear();
  engine.world().FindObjectsOfType(sources_);
  for (AudioSource* s : sources_) {
    if (!s->voice_) continue;
    if (s->voiceClip_ != s->clip.get()) {
      mixer_.SetClip(s->voice_, s->clip.shared());
      s->voiceClip_ = s->clip.get();
      Prepare(s->clip.shared());
    }
    settings_.push_back({s->voice_, s->loop, s->volume});
  }
  mixer_.Update(settings_);

  if (device_) {
    // A window without focus pauses the game; the sound pauses with it.
    if (engine.paused() != device_->paused) {
      device_->paused = engine.paused();
      SDL_PauseAudioDevice(device_->id, device_->paused ? 1 : 0);
    }
    return;
  }
  carry_ += static_cast<double>(engine.time().deltaTime) * AudioFormat::kSampleRate;
  const double whole = std::floor(carry_ + 1e-6);
  carry_ = std::max(0.0, carry_ - whole);
  if (whole <= 0) return;
  const auto frames = static_cast<std::size_t>(whole);
  if (!recording_.open()) {
    mixer_.Advance(frames);
    return;
  }
  recordBuffer_.resize(frames * AudioFormat::kChannels);
  mixer_.Mix(recordBuffer_.data(), frames);
  recording_.Append(recordBuffer_.data(), frames);
}

bool AudioSystem::FinishRecording(std::string& error) {
  return recording_.Close(error);
}

}  // namespace engine
