// tapclimb-soundgen OUTDIR [--stems DIR]: writes the game's sound clips (music
// loops and jingles) as Ogg Vorbis files, synthesised from scratch so that no
// recorded audio lives in the repository. The output is the same on every run.
// --stems also writes each loop's melody and drums alone as WAV files (for
// measuring).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "apps/tools/soundgen/OggVorbisWriter.h"
#include "apps/tools/soundgen/Synth.h"

namespace {

bool WriteOgg(const std::filesystem::path& file, const soundgen::Buffer& b, float quality,
              std::uint32_t serial, std::string& error) {
  std::vector<float> interleaved(b.frames() * 2);
  for (std::size_t i = 0; i < b.frames(); ++i) {
    interleaved[2 * i] = b.left()[i];
    interleaved[2 * i + 1] = b.right()[i];
  }
  std::string bytes;
  if (!soundgen::EncodeOggVorbis(interleaved.data(), b.frames(), 2, soundgen::kRate, quality,
                                 serial, bytes, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) {
    error = file.string() + ": cannot write the file";
    return false;
  }
  return true;
}

bool MakeFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    std::cerr << "tapclimb-soundgen: " << dir.string()
              << ": cannot create the folder: " << ec.message() << '\n';
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--stems")) {
    std::cerr << "usage: tapclimb-soundgen OUTDIR [--stems DIR]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path stems = argc == 4 ? argv[3] : "";
  if (!MakeFolder(dir) || (!stems.empty() && !MakeFolder(stems))) return 1;
  std::vector<soundgen::Clip> clips;
  try {
    clips = soundgen::RenderAll();
  } catch (const std::exception& e) {
    std::cerr << "tapclimb-soundgen: " << e.what() << '\n';
    return 1;
  }
  std::uint32_t serial = 1;
  for (const soundgen::Clip& clip : clips) {
    std::string error;
    if (!WriteOgg(dir / (clip.name + ".ogg"), clip.buffer, clip.quality, serial++, error) ||
        (!stems.empty() && clip.melody &&
         !soundgen::WriteWav(stems / (clip.name + ".melody.wav"), *clip.melody, error)) ||
        (!stems.empty() && clip.drums &&
         !soundgen::WriteWav(stems / (clip.name + ".drums.wav"), *clip.drums, error))) {
      std::cerr << "tapclimb-soundgen: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
