#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

// Writes the mixer's output as it is, 32-bit float stereo at the mixer's rate,
// into a WAV file whose sizes are filled in when it is closed. The first
// failure is kept: later appends do nothing, and Close reports it.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False with error naming the file.
  bool Open(const std::filesystem::path& file, std::string& error);
  // Interleaved left, right.
  void Append(const float* interleavedStereo, std::size_t frames);
  // Writes the sizes and closes; false with the first failure.
  bool Close(std::string& error);

  bool open() const { return file_ != nullptr; }
  std::uint64_t frames() const { return frames_; }

 private:
  void Fail(const char* what);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::uint64_t frames_ = 0;
  std::string error_;
};

}  // namespace engine
