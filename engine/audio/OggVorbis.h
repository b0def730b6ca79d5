#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What an Ogg Vorbis file's first and last pages tell without decoding.
struct OggVorbisInfo {
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;  // samples per channel, the stream's exact length
};

// Reads the identification header from the file's first bytes (`head`, from
// offset 0) and the length from the granule position of its last page (`tail`,
// the file's last bytes; a file of at most head's size may pass the same bytes
// twice). False with what is wrong: not Ogg, not Vorbis, a damaged page, or a
// stream that does not end (a truncated file).
bool ReadOggVorbisInfo(std::string_view head, std::string_view tail, OggVorbisInfo& info,
                       std::string& why);
// The bytes ReadOggVorbisInfo wants from each end of a file: a first page of
// headers, and the largest Ogg page there can be.
inline constexpr std::size_t kOggHeadBytes = 4096;
inline constexpr std::size_t kOggTailBytes = 65307;

// The checksum of one whole Ogg page (header, segment table and body), its own
// checksum field counted as zero.
std::uint32_t OggPageChecksum(const unsigned char* page, std::size_t size);

// Every page of a whole file: its structure, checksum, stream and order, and an
// end-of-stream mark on the last. Runs before a file is decoded, so that a
// damaged file is named as such and never reaches the decoder.
bool CheckOggPages(std::string_view file, std::string& why);

// A Vorbis decoder over a whole file in memory (which must outlive it).
class VorbisDecoder {
 public:
  // Null with the reason when the headers do not decode. All the decoder's
  // memory is one block it owns (sizeHint bytes to start with, grown while it
  // is too small), so that nothing it allocates can outlive it, whatever the
  // file holds.
  static std::unique_ptr<VorbisDecoder> Open(std::string_view file, std::string& why,
                                             std::size_t sizeHint = 0);
  // The bytes of that block.
  std::size_t memoryBytes() const { return memoryBytes_; }
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // The next frame Read returns.
  std::uint64_t position() const { return position_; }
  // Exactly, to any frame of the stream; false past its end or on a damaged page.
  bool Seek(std::uint64_t frame);
  // Up to `frames` frames as interleaved 16-bit stereo (a mono stream on both
  // sides); fewer only at the end of the stream.
  std::size_t ReadStereo(std::int16_t* out, std::size_t frames);
  // Up to `frames` frames of the stream's own channels, interleaved floats.
  std::size_t ReadFloat(float* out, std::size_t frames);

 private:
  VorbisDecoder() = default;
  struct Handle;
  Handle* handle_ = nullptr;
  std::unique_ptr<char[]> memory_;
  std::size_t memoryBytes_ = 0;
  int channels_ = 0;
  int rate_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace engine
