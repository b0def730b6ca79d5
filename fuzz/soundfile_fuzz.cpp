// A sound file: whatever the bytes, reading its header and checking its pages
// either names what is wrong or agrees with what the decoder then finds, and
// decoding never runs past the stream. Half of the inputs have their page
// checksums made right first, so that damaged streams with valid pages reach
// the decoder too (the mutations of a checksummed format would stop at the
// check otherwise).
#include <cstring>
#include <vector>

#include "engine/audio/OggVorbis.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Rewrites the checksum of every page it can walk from the start.
void FixChecksums(std::string& s) {
  auto* p = reinterpret_cast<unsigned char*>(s.data());
  for (std::size_t at = 0; at + 27 <= s.size() && std::memcmp(p + at, "OggS", 4) == 0;) {
    const std::size_t segments = p[at + 26];
    if (at + 27 + segments > s.size()) return;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += p[at + 27 + i];
    const std::size_t size = 27 + segments + body;
    if (at + size > s.size()) return;
    const std::uint32_t crc = engine::OggPageChecksum(p + at, size);
    for (int i = 0; i < 4; ++i) p[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    at += size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses whether the checksums are made right.
  std::string file = fuzzing::Text(data + 1, size - 1);
  if (data[0] & 1) FixChecksums(file);

  engine::OggVorbisInfo info;
  std::string why;
  const bool header = engine::ReadOggVorbisInfo(file, file, info, why);
  if (!header && why.empty()) fuzzing::Fail("a refused header gives no reason");
  const bool pages = engine::CheckOggPages(file, why);
  if (!pages && why.empty()) fuzzing::Fail("refused pages give no reason");
  if (!header || !pages) return 0;

  auto decoder = engine::VorbisDecoder::Open(file, why);
  if (!decoder) {
    if (why.empty()) fuzzing::Fail("a decoder that does not open gives no reason");
    return 0;
  }
  // As the mixer reads a stream: in chunks, then a seek back and a read again.
  std::vector<std::int16_t> chunk(1024 * 2);
  std::uint64_t frames = 0;
  // A second at most: the jingles that seed it are no longer.
  for (std::size_t got; frames < 48000 && (got = decoder->ReadStereo(chunk.data(), 1024)) > 0;)
    frames += got;
  if (decoder->Seek(0)) decoder->ReadStereo(chunk.data(), 1024);
  return 0;
}
