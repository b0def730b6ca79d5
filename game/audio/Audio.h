#pragma once

#include "engine/assets/AssetRef.h"
#include "game/core/Element.h"
#include "game/enums/Audio.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

// The two-channel sound player.
class AudioModel : public Model {
  ENGINE_COMPONENT(AudioModel)
 public:
  AudioModel() = default;
  // The loaded clips belong to the original; a copy loads its own at Initialize.
  AudioModel(const AudioModel& o) : Model(o), mute(o.mute) {}
  struct AudioGO {
    // Parses the clip's name as an Audio value; false when it names none.
    explicit AudioGO(std::shared_ptr<engine::AudioClip> clip);
    Enums::Audio name = Enums::Audio::Back;
    std::shared_ptr<engine::AudioClip> audio;
    bool named = false;
  };
  std::vector<AudioGO> audios;
  bool mute = false;

  void Initialize() override;
  // The clip of the first entry named value, or null (logged once per value).
  std::shared_ptr<engine::AudioClip> Clip(Enums::Audio value);

 private:
  std::vector<Enums::Audio> reported_;
};

class AudioView : public View {
  ENGINE_COMPONENT(AudioView)
 public:
  engine::Handle<engine::AudioSource> audioGO;
  engine::Handle<engine::AudioSource> audioAddition;

  void Initialize() override;
  // A null clip (missing content) is skipped.
  void SetClip(std::shared_ptr<engine::AudioClip> clip, bool loop);
  void SetAddition(std::shared_ptr<engine::AudioClip> clip);
};

class AudioController : public Controller {
  ENGINE_COMPONENT(AudioController)
 public:
  AudioModel* model = nullptr;
  AudioView* view = nullptr;

  void Initialize() override;
  GAME_NO_INITIAL_NOTIFICATION
  void OnNotification(Enums::EventName eventName, engine::Object* target,
                      const NotificationParams& paramsData) override;
  GAME_NO_LATE_NOTIFICATION

 protected:
  void OnUpdate() override;
};
