// tapclimb-soundgen OUTDIR: writes the game's sound clips (music loops and
// jingles) as WAV files, synthesised from scratch so that no recorded audio
// lives in the repository. The output is the same on every run.
#include <filesystem>
#include <iostream>

#include "apps/tools/soundgen/Synth.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tapclimb-soundgen OUTDIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "tapclimb-soundgen: " << dir.string()
              << ": cannot create the folder: " << ec.message() << '\n';
    return 1;
  }
  for (const soundgen::Clip& clip : soundgen::RenderAll()) {
    std::string error;
    const std::filesystem::path file = dir / (clip.name + ".wav");
    if (!soundgen::WriteWav(file, clip.buffer, error)) {
      std::cerr << "tapclimb-soundgen: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
