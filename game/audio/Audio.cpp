/*
 * Plays sound on two channels: a main source for music and jingles, and a second one for a sound
 * laid over it. The model loads the clips at start-up and finds them by enum value, the view holds
 * the two sources, and the controller turns game events into a lookup in the model followed by a
 * play in the view. A clip that cannot be found travels as null and the view ignores it, so
 * missing content is silent. Each frame the controller also checks whether a jingle is ending and
 * then brings back the menu music.
 */
#include "game/audio/Audio.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/core/App.h"
#include "game/core/ApplicationModel.h"
#include "game/core/ApplicationView.h"

namespace {

// Names are matched exactly, as the clip files are named after the values.
std::optional<Enums::Audio> ParseClipName(const std::string& name) {
  return Enums::Parse<Enums::Audio>(name);
}

void TraceAudio(const char* channel, const engine::AudioClip& clip, bool loop) {
  engine::Engine& eng = engine::Engine::Get();
  if (eng.trace().enabled())
    eng.TraceEvent("audio", {{"channel", channel}, {"clip", clip.name()}, {"loop", loop}});
}

}  // namespace

// --- AudioModel ---------------------------------------------------------------

AudioModel::AudioGO::AudioGO(std::shared_ptr<engine::AudioClip> clip) : audio(std::move(clip)) {
  if (!audio) return;
  if (auto value = ParseClipName(audio->name())) {
    // The field starts out as Back, so only the flag set below tells a real match from that
    // default.
    name = *value;
    named = true;
  }
}

void AudioModel::Initialize() {
  mute = false;
  // Emptied first, so a repeated start-up neither lists clips twice nor holds back the report of a
  // missing one.
  audios.clear();
  reported_.clear();
  std::string error;
  for (auto& clip :
       engine::Engine::Get().resources().LoadAll<engine::AudioClip>("Sounds\\", &error)) {
    AudioGO entry(clip);
    if (!entry.named)
      engine::Log::Error("AudioModel: the clip \"" + clip->path() +
                         "\" is not named after a sound; it is never played");
    // Only the headers are read now; the sound comes in the background.
    engine::AudioSystem::PrepareClip(clip);
    audios.push_back(std::move(entry));
  }
  if (!error.empty()) engine::Log::Error("AudioModel: " + error);
}

std::shared_ptr<engine::AudioClip> AudioModel::Clip(Enums::Audio value) {
  for (const AudioGO& entry : audios)
    if (entry.named && entry.name == value) return entry.audio;
  // OnUpdate can ask for the same missing clip on frame after frame near the end of a jingle, so
  // without this list the log would fill up.
  if (std::find(reported_.begin(), reported_.end(), value) == reported_.end()) {
    reported_.push_back(value);
    engine::Log::Error("AudioModel: no clip \"Sounds/" + Enums::Name(value) +
                       "\"; that sound is skipped");
  }
  return nullptr;
}

// --- AudioView ------------------------------------------------------------------

void AudioView::Initialize() {
  engine::GameObject* obj = gameObject();
  audioGO = obj->GetComponent<engine::AudioSource>();
  if (!audioGO)
    engine::Log::Error("AudioView: no AudioSource on \"" + obj->Path() + "\" (the main channel)");
  // The second channel is found by position, so the order of the children in the scene matters.
  engine::GameObject* first = obj->childCount() > 0 ? obj->child(0) : nullptr;
  audioAddition = first ? first->GetComponent<engine::AudioSource>() : nullptr;
  if (!audioAddition)
    engine::Log::Error("AudioView: no AudioSource on the first child of \"" + obj->Path() +
                       "\" (the second channel)");
}

void AudioView::SetClip(std::shared_ptr<engine::AudioClip> clip, bool loop) {
  if (!clip || !audioGO) return;
  engine::AudioSource& source = *audioGO;
  source.playOnAwake = false;
  source.SetClip(clip);
  source.Play();
  // OnUpdate reads this flag to tell music from a jingle: a looping clip is left alone, any other
  // gives way to the menu music near its end.
  source.loop = loop;
  // Only what sounds: a silent (inactive) source drops the clip.
  if (source.isPlaying()) TraceAudio("main", *clip, loop);
}

void AudioView::SetAddition(std::shared_ptr<engine::AudioClip> clip) {
  if (!clip || !audioAddition) return;
  audioAddition->SetClip(clip);
  audioAddition->Play();
  if (audioAddition->isPlaying()) TraceAudio("addition", *clip, audioAddition->loop);
}

// --- AudioController ----------------------------------------------------------------

void AudioController::Initialize() {
  ::App* app = App();
  model = app && app->appModel ? app->appModel->audioModel : nullptr;
  view = app && app->appView ? app->appView->audioView : nullptr;
  if (!model || !view)
    engine::Log::Error("AudioController: the sound player's model or view is missing");
}

void AudioController::OnNotification(Enums::EventName eventName, engine::Object*,
                                     const NotificationParams&) {
  ::App* app = App();
  // While mute is set, events start nothing new, but a clip that is already playing is not stopped
  // here.
  if (!model || !view || model->mute || !app || !app->appModel) return;
  switch (eventName) {
    case Enums::EventName::StartGame:
      if (app->appModel->LevelMode)
        view->SetClip(model->Clip(Enums::Audio::InGame), true);
      else
        view->SetClip(model->Clip(Enums::Audio::InGameInfinity), true);
      break;
    case Enums::EventName::EndGame:
      view->SetClip(model->Clip(Enums::Audio::EndGame), false);
      break;
    case Enums::EventName::LevelComplete:
      view->SetClip(model->Clip(Enums::Audio::NewScore), false);
      break;
    case Enums::EventName::NewBestScore:
      // Goes to the second channel so that the run's music keeps playing; LevelComplete uses the
      // same clip on the main channel, where it replaces the music.
      view->SetAddition(model->Clip(Enums::Audio::NewScore));
      break;
    default:
      break;
  }
}

void AudioController::OnUpdate() {
  if (!model || !view || !view->audioGO) return;
  // Back to the menu music once a jingle is within its last tenth of a second.
  const engine::AudioSource& main = *view->audioGO;
  if (!main.clip || main.loop) return;
  // A jingle of 3 seconds gives way at 2.9, and one shorter than 0.1 seconds at the next check.
  // The menu clip loops, so once it is set the test above ends this method early.
  if (main.time() >= main.clipLength() - 0.1) view->SetClip(model->Clip(Enums::Audio::Menu), true);
}
