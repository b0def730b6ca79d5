/*
 * Loads the .wav and .ogg files lying directly in a folder as float signals, with their file sizes
 * in a second map under the same name. ReadClipFolder picks the reader by extension: ReadWav keeps
 * the file's own rate, while ReadOgg goes through the engine's clip and decoder. The first file
 * that fails ends the load, and clips read before it stay in the maps.
 */
#include "apps/tools/audiostats/ClipFiles.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbis.h"
#include "engine/platform/BoundedRead.h"

namespace audiostats {

namespace {

// An Ogg Vorbis clip as the mixer plays it: 16-bit stereo at 48 kHz, the
// length its header gives.
bool ReadOgg(const std::filesystem::path& file, Signal& out, std::string& error) {
  auto clip = engine::AudioClip::LoadFromFile(file, error);
  if (!clip) return false;
  std::vector<std::int16_t> pcm;
  if (clip->streamed()) {
    std::string bytes, why;
    if (engine::ReadRegularFile(file, engine::file_kinds::kSound, bytes, error) !=
        engine::ReadOutcome::Read)
      return false;
    auto decoder = engine::VorbisDecoder::Open(bytes, why);
    if (!decoder) {
      error = file.string() + ": " + why;
      return false;
    }
    // Two samples a frame, left then right. Starting from zeros leaves silence wherever the
    // decoder writes nothing.
    pcm.assign(clip->frames() * 2, 0);
    decoder->ReadStereo(pcm.data(), clip->frames());
  } else {
    if (!clip->ReadNow(error)) return false;
    pcm = clip->data()->samples;
  }
  out.rate = engine::AudioFormat::kSampleRate;
  out.left.resize(clip->frames());
  out.right.resize(clip->frames());
  for (std::size_t i = 0; i < clip->frames(); ++i) {
    // Dividing by 32768 puts these samples on the same scale as ReadWav's 16-bit ones.
    out.left[i] = static_cast<float>(pcm[2 * i]) / 32768.0f;
    out.right[i] = static_cast<float>(pcm[2 * i + 1]) / 32768.0f;
  }
  return true;
}

}  // namespace

bool ReadClipFolder(const std::filesystem::path& dir, std::map<std::string, Signal>& clips,
                    std::map<std::string, std::uintmax_t>& bytes, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = dir.string() + ": not a folder";
    return false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string ext = entry.path().extension().string();
    // The comparison is case-sensitive, and subfolders are not entered.
    if (!entry.is_regular_file() || (ext != ".wav" && ext != ".ogg")) continue;
    Signal s;
    if (!(ext == ".ogg" ? ReadOgg(entry.path(), s, error) : ReadWav(entry.path(), s, error)))
      return false;
    const std::string name = entry.path().stem().string();
    clips[name] = std::move(s);
    bytes[name] = entry.file_size();
  }
  if (clips.empty()) {
    error = dir.string() + ": no sound clips in it";
    return false;
  }
  return true;
}

}  // namespace audiostats
