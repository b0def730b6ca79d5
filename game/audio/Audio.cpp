#include "game/audio/Audio.h"

AudioModel::AudioGO::AudioGO(std::shared_ptr<engine::AudioClip> clip) : audio(std::move(clip)) {}
void AudioModel::Initialize() {}
engine::AudioClip* AudioModel::Clip(Enums::Audio) {
  return nullptr;
}

void AudioView::Initialize() {}
void AudioView::SetClip(engine::AudioClip*, bool) {}
void AudioView::SetAddition(engine::AudioClip*) {}

void AudioController::Initialize() {}
void AudioController::OnNotification(Enums::EventName, engine::Object*, const NotificationParams&) {
}
void AudioController::OnUpdate() {}
