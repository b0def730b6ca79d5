/*
 * Streams float audio into a WAV file. Open writes a header for zero frames to reserve its space,
 * Append adds samples and counts them, and Close goes back and writes the header again with the
 * real sizes. error_ holds the first failure until the next Open clears it.
 */
#include "engine/audio/WavWriter.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

constexpr std::uint32_t kBytesPerFrame = 4 * AudioFormat::kChannels;
// RIFF, fmt (18 bytes: IEEE float has an extension size), fact, data.
constexpr long kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
// A RIFF file counts its size in 32 bits.
constexpr std::uint64_t kMaxFrames = (0xffffffffull - kHeaderBytes) / kBytesPerFrame;

// Writes the low bytes of v, lowest first, and moves at on, so the order of the calls is the
// file's layout.
void Put(std::array<unsigned char, kHeaderBytes>& h, std::size_t& at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at++] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}
void Put(std::array<unsigned char, kHeaderBytes>& h, std::size_t& at, const char* tag) {
  for (int i = 0; i < 4; ++i) h[at++] = static_cast<unsigned char>(tag[i]);
}

std::array<unsigned char, kHeaderBytes> Header(std::uint64_t frames) {
  // Fits in 32 bits because Append refuses to go beyond kMaxFrames.
  const auto data = static_cast<std::uint32_t>(frames * kBytesPerFrame);
  std::array<unsigned char, kHeaderBytes> h{};
  std::size_t at = 0;
  Put(h, at, "RIFF");
  // The RIFF size leaves out its own tag and size field, so an empty file says 50.
  Put(h, at, static_cast<std::uint32_t>(kHeaderBytes - 8) + data, 4);
  Put(h, at, "WAVE");
  Put(h, at, "fmt ");
  Put(h, at, 18, 4);
  Put(h, at, 3, 2);  // IEEE float
  Put(h, at, AudioFormat::kChannels, 2);
  Put(h, at, AudioFormat::kSampleRate, 4);
  Put(h, at, AudioFormat::kSampleRate * kBytesPerFrame, 4);
  Put(h, at, kBytesPerFrame, 2);
  Put(h, at, 32, 2);
  Put(h, at, 0, 2);  // no extension
  Put(h, at, "fact");
  Put(h, at, 4, 4);
  Put(h, at, static_cast<std::uint32_t>(frames), 4);
  Put(h, at, "data");
  Put(h, at, data, 4);
  return h;
}

}  // namespace

WavWriter::~WavWriter() {
  // A failure is lost here; a caller that wants to know calls Close itself.
  std::string ignored;
  Close(ignored);
}

bool WavWriter::Open(const std::filesystem::path& file, std::string& error) {
  std::string ignored;
  Close(ignored);
  path_ = file;
  frames_ = 0;
  error_.clear();
  file_ = std::fopen(file.string().c_str(), "wb");
  if (!file_) {
    error = file.string() + ": cannot write the audio file: " + std::strerror(errno);
    return false;
  }
  const auto h = Header(0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) Fail("cannot write the audio file");
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  return true;
}

void WavWriter::Fail(const char* what) {
  if (error_.empty()) error_ = path_.string() + ": " + what + ": " + std::strerror(errno);
}

void WavWriter::Append(const float* interleavedStereo, std::size_t frames) {
  if (!file_ || !error_.empty() || frames == 0) return;
  // Tested before writing, so a block that does not fit is refused whole.
  if (frames_ + frames > kMaxFrames) {
    error_ = path_.string() + ": the mix is longer than a WAV file can hold (" +
             std::to_string(kMaxFrames / AudioFormat::kSampleRate) + " s)";
    return;
  }
  // Little-endian floats, as the format wants (every platform we build for).
  const std::size_t n = frames * AudioFormat::kChannels;
  if (std::fwrite(interleavedStereo, sizeof(float), n, file_) != n)
    Fail("cannot write the audio file");
  else
    frames_ += frames;
}

bool WavWriter::Close(std::string& error) {
  // A repeated Close gives the same result again.
  if (!file_) {
    error = error_;
    return error_.empty();
  }
  const auto h = Header(frames_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size())
    Fail("cannot write the audio file's header");
  // Closing flushes buffered data, so a full disk may show only now.
  if (std::fclose(file_) != 0) Fail("cannot close the audio file");
  file_ = nullptr;
  error = error_;
  return error_.empty();
}

}  // namespace engine
