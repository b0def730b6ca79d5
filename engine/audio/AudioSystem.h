#pragma once

#include <memory>
#include <vector>

#include "engine/System.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/WavWriter.h"

namespace engine {

// When a window's audio device opens: at once, or when asked (a browser lets a
// page make sound only after the player's first touch, click or key).
enum class AudioStart { Now, OnRequest };

// Mixes the playing sources of active objects. In a window it opens an audio
// device (float32 stereo, 48 kHz) whose callback runs the mixer on SDL's audio
// thread; headless, until the device opens, or when none opens, a null device
// moves play positions on by each frame's game time instead. Headless with
// EngineConfig::audioOut, the null device mixes what it moves on and writes it
// to that file, so a run's sound is as exact and repeatable as its trace.
class AudioSystem final : public System {
 public:
  explicit AudioSystem(Engine& engine, AudioStart start = AudioStart::Now);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  Mixer& mixer() { return mixer_; }
  bool deviceOpen() const { return device_ != nullptr; }
  // Opens the window's audio device if it is not open yet: the voices play on
  // from where the null device has moved them. False when headless or when no
  // device opens (logged; the null device carries on).
  bool OpenDevice();

  // Pushes source settings (loop, volume, clip) to the mixer; the null device
  // then advances by the frame's game time.
  void OnFrameEnd(Engine& engine) override;

  // Completes the audioOut file; false with the first failure, naming the file.
  bool FinishRecording(std::string& error);

 private:
  struct Device;
  Mixer mixer_;
  // After the mixer: the device closes (and its callback stops) first.
  std::unique_ptr<Device> device_;
  bool headless_ = false;
  double carry_ = 0;  // fraction of an audio frame not yet advanced
  std::vector<Mixer::VoiceSettings> settings_;
  WavWriter recording_;
  std::vector<float> recordBuffer_;
};

}  // namespace engine
